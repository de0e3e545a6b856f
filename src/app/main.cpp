#include "app/Form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varedida"));
    QApplication::setApplicationVersion(QStringLiteral("3.0"));
    // The main window has no taskbar entry and closes through its own exit command.
    QApplication::setQuitOnLastWindowClosed(false);

    vd::app::Form1 form;
    if (!form.load())
        return 1;
    QObject::connect(&form, &vd::app::Form1::ended, &app, &QApplication::quit);
    form.showMaximized();
    return app.exec();
}
