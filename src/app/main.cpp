/*
 * Starts the program. It adjusts the environment before QApplication exists, sets the
 * application's identity and parses the command line. Unless --new-window is given, it first hands
 * the launch to a program already running in the session. Only when none takes it does this
 * program load and show the main window. It exits with 2 on a bad command line, 1 when the window
 * fails to load, and 0 after a hand-over. The event loop ends when the window emits ended.
 */
#include "app/AppLog.h"
#include "app/Form1.h"
#include "app/ProcessMemory.h"
#include "app/SingleInstance.h"
#include "app/StartEnvironment.h"

#include "common/DataDir.h"
#include "skin/SkinAccessibility.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <cstdio>

int main(int argc, char** argv) {
    qCDebug(lcApp) << "main";
    vd::app::returnLargeBuffersWhenFreed();
    // Must run before QApplication is constructed, because the toolkit reads these variables as it
    // starts.
    vd::app::prepareStartEnvironment();
    QApplication app(argc, argv);
    vd::skin::installSkinAccessibility();
    QApplication::setApplicationName(QStringLiteral("Varedida"));
    QApplication::setApplicationVersion(QStringLiteral(VAREDIDA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.varedida.Varedida"));
    QApplication::setWindowIcon(QIcon(vd::dataDir() + QStringLiteral("icons/varedida.svg")));
    // The main window has no taskbar entry and closes through its own exit command.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads documents aloud and highlights the word being spoken."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A document to show in the document pane."),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption newWindow(
        QStringLiteral("new-window"),
        QStringLiteral("Start a program of its own, even when one runs already."));
    parser.addOption(newWindow);
    // Two FILE arguments give "only one FILE can be given"; an unknown option gives the parser's
    // own error text.
    if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 1) {
        const QString error = parser.positionalArguments().size() > 1
                                  ? QStringLiteral("only one FILE can be given")
                                  : parser.errorText();
        std::fprintf(stderr, "varedida: %s\nTry 'varedida --help' for more information.\n",
                     qPrintable(error));
        return 2;
    }
    // showHelp and showVersion print their text and exit the process themselves.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    // The program already running in this session takes the document (or only comes to the
    // front); when none answers soon, this one starts.
    constexpr int kHandOverTimeoutMs = 3000;
    const QString file = parser.positionalArguments().value(0);
    // An empty file sends only Activate. When no program answers within 3 seconds, or --new-window
    // is set, this program starts on its own.
    if (!parser.isSet(newWindow) &&
        vd::app::handOverToRunningInstance(
            file.isEmpty() ? QString() : vd::app::handedDocument(file, QDir::currentPath()),
            kHandOverTimeoutMs))
        return 0;

    vd::app::Form1 form;
    if (!form.load())
        return 1;
    // The start document is set after the window has loaded and before it is shown.
    if (!file.isEmpty())
        form.setStartDocument(file);
    // Quitting on the last closed window is off, so the window's ended signal is what ends exec()
    // here.
    QObject::connect(&form, &vd::app::Form1::ended, &app, &QApplication::quit);
    form.showMaximized();
    return app.exec();
}
