/*
 * Shows the manual from the data folder. run() starts xdg-mime in the background to ask for the
 * desktop's default text/html handler, and show() acts on the answer. show() opens the manual
 * through the desktop, or else in one web view window that is created once and reused. The window
 * deletes itself when closed, and the QPointer then reads null, so the next show() builds a new
 * one.
 */
#include "app/HelpCommand.h"

#include "app/AppLog.h"
#include "common/DataDir.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWebEngineView>

namespace vd::app {

HelpCommand::~HelpCommand() {
    // The window has no parent, so it is deleted here. If it was closed, it has already deleted
    // itself, and this deletes null.
    delete window_.data();
}

bool isThisProgram(const QString& desktopEntry) {
    return desktopEntry == QLatin1String(kDesktopEntry) ||
           desktopEntry == QLatin1String("varedida.desktop");
}

QString HelpCommand::manualPath() {
    return dataDir() + QStringLiteral("Varedida Help.html");
}

QWebEngineView* HelpCommand::window() const {
    return window_;
}

void HelpCommand::run() {
    const QString manual = manualPath();
    if (!QFileInfo::exists(manual))
        return;
    // The query runs beside the window: the desktop's tools may take a moment. The manual is
    // an HTML page.
    auto* query = new QProcess(this);
    query->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(query, &QProcess::finished, this, [this, query] {
        query->deleteLater();
        // A crash or a non-zero exit gives an empty handler, so show() falls back to the program's
        // own window.
        const QString handler =
            query->exitStatus() == QProcess::NormalExit && query->exitCode() == 0
                ? QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed()
                : QString();
        show(handler);
    });
    connect(query, &QProcess::errorOccurred, this, [this, query](QProcess::ProcessError error) {
        // A failed start emits no finished signal, so it is handled here. Other errors are
        // followed by finished, which already calls show().
        if (error != QProcess::FailedToStart)
            return;
        query->deleteLater();
        show(QString());
    });
    query->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
}

void HelpCommand::show(const QString& handler) {
    const QUrl manual = QUrl::fromLocalFile(manualPath());
    qCDebug(lcApp) << "help: the desktop's viewer is" << (handler.isEmpty() ? "none" : handler);
    // A handler of "org.varedida.Varedida.desktop" leads to the program's window, since opening
    // the manual with it would only start this program again.
    if (!handler.isEmpty() && !isThisProgram(handler) && QDesktopServices::openUrl(manual)) {
        emit shown(true);
        return;
    }
    if (!window_) {
        window_ = new QWebEngineView();
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(tr("Varedida Help"));
        window_->setAccessibleName(tr("Varedida Help"));
        window_->resize(900, 700);
    }
    window_->load(manual);
    window_->show();
    window_->raise();
    window_->activateWindow();
    emit shown(false);
}

} // namespace vd::app
