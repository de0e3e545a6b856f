#include "pane/PanePage.h"

#include "pane/PaneDocuments.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vd::pane {

namespace {

bool isNetworkUrl(const QUrl& url) {
    const QString s = url.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp") ||
           s == QLatin1String("ws") || s == QLatin1String("wss");
}

} // namespace

PanePage::PanePage(QWebEngineProfile* profile, DocumentSchemeHandler* handler, QObject* parent)
    : QWebEnginePage(profile, parent), handler_(handler) {
    token_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    QWebEngineScript frameReport;
    frameReport.setName(QStringLiteral("varedida-frame-report"));
    frameReport.setWorldId(QWebEngineScript::ApplicationWorld);
    frameReport.setInjectionPoint(QWebEngineScript::DocumentCreation);
    frameReport.setRunsOnSubFrames(true);
    frameReport.setSourceCode(QStringLiteral("(function(){ if (window === window.top) return;"
                                             " var t = '%1';"
                                             " console.log(t + ' nav ' + location.href);"
                                             " window.addEventListener('load', function(){"
                                             " console.log(t + ' doc ' + location.href); }); })();")
                                  .arg(token_));
    scripts().insert(frameReport);
}

QUrl PanePage::publicUrl() const {
    return publicUrl(url());
}

QUrl PanePage::publicUrl(const QUrl& engineUrl) const {
    return handler_ ? handler_->publicUrl(engineUrl) : engineUrl;
}

void PanePage::loadDocument(const QUrl& url) {
    if (handler_ && DocumentSchemeHandler::isSourceTextFile(url))
        load(handler_->sourceUrlFor(url));
    else
        load(url);
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame)
        lastAskedMainUrl_ = publicUrl(url);
    if (DocumentSchemeHandler::isInternal(url) && !(handler_ && handler_->isKnown(url)))
        return false;
    if (isMainFrame && handler_ && DocumentSchemeHandler::isSourceTextFile(url)) {
        // A link to an XML file: show its source text instead.
        const QUrl source = handler_->sourceUrlFor(url);
        QTimer::singleShot(0, this, [this, source] { load(source); });
        return false;
    }
    // A local document's scripts do not send the pane to the network; the user's link clicks
    // and typed addresses still do.
    const QUrl current = publicUrl();
    if (isMainFrame && current.isLocalFile() && isNetworkUrl(url) &&
        (type == NavigationTypeOther || type == NavigationTypeRedirect))
        return false;
    bool cancel = false;
    emit navigationRequested(publicUrl(url), int(type), isMainFrame, cancel);
    return !cancel;
}

void PanePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                        const QString&) {
    const QString prefix = token_ + QLatin1Char(' ');
    if (!message.startsWith(prefix))
        return;
    const QString rest = message.mid(prefix.size());
    if (rest.startsWith(QLatin1String("nav ")))
        emit frameNavigated(publicUrl(QUrl(rest.mid(4))));
    else if (rest.startsWith(QLatin1String("doc ")))
        emit frameCompleted(publicUrl(QUrl(rest.mid(4))));
}

QWebEnginePage* PanePage::createWindow(WebWindowType) {
    // A link that asks for a new window opens in the pane itself (scripts cannot open windows).
    return this;
}

} // namespace vd::pane
