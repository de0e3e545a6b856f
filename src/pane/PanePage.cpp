#include "pane/PanePage.h"

#include "pane/PaneLog.h"

#include "common/WaitFor.h"
#include "pane/DocumentScheme.h"
#include "pane/PaneScripts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <signal.h>
#include <sys/types.h>

namespace vd::pane {

namespace {

// The page's navigation types and the request policy's are the same enumeration.
static_assert(int(QWebEnginePage::NavigationTypeLinkClicked) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeLink) &&
              int(QWebEnginePage::NavigationTypeTyped) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeTyped) &&
              int(QWebEnginePage::NavigationTypeFormSubmitted) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeFormSubmitted) &&
              int(QWebEnginePage::NavigationTypeBackForward) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeBackForward) &&
              int(QWebEnginePage::NavigationTypeReload) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeReload) &&
              int(QWebEnginePage::NavigationTypeOther) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeOther) &&
              int(QWebEnginePage::NavigationTypeRedirect) ==
                  int(QWebEngineUrlRequestInfo::NavigationTypeRedirect));

// How long the engine may take to report a render process's end before the next load goes on.
constexpr int kRendererEndMs = 3000;

} // namespace

PanePage::PanePage(QWebEngineProfile* profile, DocumentSchemeHandler* handler, QObject* parent)
    : QWebEnginePage(profile, parent), handler_(handler) {
    token_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    QWebEngineScript frameReport;
    frameReport.setName(QStringLiteral("varedida-frame-report"));
    frameReport.setWorldId(QWebEngineScript::ApplicationWorld);
    frameReport.setInjectionPoint(QWebEngineScript::DocumentCreation);
    frameReport.setRunsOnSubFrames(true);
    frameReport.setSourceCode(paneScript(QStringLiteral("frame-report.js")) +
                              QStringLiteral("('%1');").arg(token_));
    scripts().insert(frameReport);

    // A plain-text document's copy puts its text alone on the clipboard, as the engine would
    // write it (a no-break space as a space), without the engine's markup of the same text: for
    // a document of megabytes that markup costs more than the text and doubles what the
    // clipboard holds.
    const auto addToEveryFrame = [this](const QString& name, const QString& file) {
        QWebEngineScript script;
        script.setName(name);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(paneScript(file));
        scripts().insert(script);
    };
    addToEveryFrame(QStringLiteral("varedida-plain-copy"), QStringLiteral("plain-copy.js"));
    // A selection's text, as read and as copied, holds the numbers of its list items and a
    // space before a footnote's marker.
    addToEveryFrame(QStringLiteral("varedida-readable-text"), QStringLiteral("readable-text.js"));

    // A navigation that was allowed scripts but did not replace the shown document (a download,
    // a stop, a cancel) leaves the setting to the document still shown.
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            loadAsked_ = false;
            loadStarted_ = true;
            rendererEnded_ = false;
            selectionLanguage_.clear();
            return;
        }
        loadStarted_ = false;
        allowScriptsFor(url());
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int exitCode) {
                qCWarning(lcPane) << "the page's process ended:" << status << exitCode;
                rendererEnded_ = true;
                loadStarted_ = false;
            });
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // A navigation within the document (to an anchor) reports no start of its own.
        if (url == loadAskedUrl_)
            loadAsked_ = false;
        allowScriptsFor(url);
        // A new document: what the previous viewer said no longer holds.
        viewerState_ =
            DocumentSchemeHandler::isViewerPage(url) ? ViewerState::Loading : ViewerState::None;
        viewerTextComplete_ = false;
        viewerTextEarly_ = false;
        viewerHasText_ = true;
        viewerHasSelection_ = false;
        emit viewerChanged();
    });
}

void PanePage::allowScriptsFor(const QUrl& engineUrl) {
    // A viewer page of ours runs its own scripts; its policy lets no other script run.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled,
                             !isLocalDocument(engineUrl) ||
                                 (handler_ && handler_->isKnown(engineUrl) &&
                                  DocumentSchemeHandler::isViewerPage(engineUrl)));
}

QUrl PanePage::publicUrl() const {
    return publicUrl(url());
}

QUrl PanePage::publicUrl(const QUrl& engineUrl) const {
    return handler_ ? handler_->publicUrl(engineUrl) : engineUrl;
}

void PanePage::loadDocument(const QUrl& url) {
    // A file shown through a page of ours (see DocumentSchemeHandler::pageFor) loads that page.
    const QUrl page = handler_ ? handler_->pageFor(url) : QUrl();
    loadUrl(page.isEmpty() ? url : page);
}

void PanePage::askLoad(const QUrl& engineUrl) {
    loadAsked_ = true;
    loadAskedUrl_ = engineUrl;
}

void PanePage::loadUrl(const QUrl& url) {
    askLoad(url);
    load(url);
}

void PanePage::loadRequest(const QWebEngineHttpRequest& request) {
    askLoad(request.url());
    load(request);
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A load asked for that is refused here never starts.
    const auto refuse = [&] {
        if (isMainFrame && url == loadAskedUrl_)
            loadAsked_ = false;
        return false;
    };
    if (isMainFrame)
        lastAskedMainUrl_ = publicUrl(url);
    if (DocumentSchemeHandler::isInternal(url) && !(handler_ && handler_->isKnown(url)))
        return refuse();
    // A local document does not go elsewhere by itself (a refresh to the network or to another
    // folder, whatever kind of file it leads to); the user's link clicks and typed addresses
    // still go anywhere.
    if (isMainFrame &&
        !LocalFilePolicy::allows(publicUrl(), url, QWebEngineUrlRequestInfo::ResourceTypeMainFrame,
                                 int(type)))
        return refuse();
    const QUrl page = isMainFrame && handler_ ? handler_->pageFor(url) : QUrl();
    if (!page.isEmpty()) {
        // A link to an XML, Markdown, PDF, Word, EPUB or RTF file: show it through a page of
        // ours instead (under way from now on); a pipe, a device, binary data named as text or
        // a text too large to show: a page that says what it is.
        askLoad(page);
        QTimer::singleShot(0, this, [this, page] { load(page); });
        return false;
    }
    bool cancel = false;
    emit navigationRequested(publicUrl(url), int(type), isMainFrame, cancel);
    if (cancel)
        return refuse();
    // Before the new document commits: its scripts run from its first line, or not at all.
    if (isMainFrame)
        allowScriptsFor(url);
    return true;
}

void PanePage::probe(const std::shared_ptr<bool>& answered) {
    runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                  [answered](const QVariant&) { *answered = true; });
}

bool PanePage::answers(int timeoutMs, const std::function<bool()>& giveUp) {
    // Shared with the callback: an answer that comes after the wait gave up must not write
    // into this call's finished frame.
    auto answered = std::make_shared<bool>(false);
    probe(answered);
    vd::waitUntil([&] { return *answered || (giveUp && giveUp()); }, timeoutMs);
    return *answered;
}

std::optional<QString> PanePage::selectionText(bool selectAll, int timeoutMs,
                                               const std::function<bool()>& giveUp) {
    // In the world of ours, in the frame that holds the selection (the page, or a frame of it
    // of the same origin), which gets the focus so that the selection shows as the document's.
    // A viewer page of ours copies the whole of a long document its own way (its copy handler,
    // given a clipboard of its own); any other page's handlers are not asked.
    return textOf(paneScript(QStringLiteral("selection.js")) +
                      QStringLiteral("(%1, %2)")
                          .arg(selectAll ? QLatin1String("true") : QLatin1String("false"),
                               DocumentSchemeHandler::isViewerPage(url()) ? QLatin1String("true")
                                                                          : QLatin1String("false")),
                  timeoutMs, giveUp);
}

std::optional<QString> PanePage::earlyViewerText(int timeoutMs,
                                                 const std::function<bool()>& giveUp) {
    if (!DocumentSchemeHandler::isViewerPage(url()))
        return QString();
    return textOf(paneScript(QStringLiteral("early-text.js")), timeoutMs, giveUp);
}

std::optional<QString> PanePage::plainTextStart(int least, int most, int timeoutMs,
                                                const std::function<bool()>& giveUp) {
    return textOf(paneScript(QStringLiteral("early-plain-text.js")) +
                      QStringLiteral("(%1, %2)").arg(least).arg(most),
                  timeoutMs, giveUp);
}

std::optional<QString> PanePage::articleText(int timeoutMs, const std::function<bool()>& giveUp) {
    // Readability, then the script that runs it, in the world of ours of the main frame.
    return textOf(paneScript(QStringLiteral("lib/readability/Readability.js")) + QLatin1Char('\n') +
                      paneScript(QStringLiteral("article.js")),
                  timeoutMs, giveUp);
}

std::optional<QString> PanePage::textOf(const QString& script, int timeoutMs,
                                        const std::function<bool()>& giveUp) {
    auto answer = std::make_shared<std::optional<QString>>();
    auto language = std::make_shared<QString>();
    runJavaScript(script, QWebEngineScript::ApplicationWorld,
                  [answer, language](const QVariant& v) {
                      const QVariantMap m = v.toMap();
                      *answer = m.value(QStringLiteral("text")).toString();
                      *language = m.value(QStringLiteral("lang")).toString();
                  });
    vd::waitUntil([&] { return answer->has_value() || (giveUp && giveUp()); }, timeoutMs);
    selectionLanguage_ = answer->has_value() ? *language : QString();
    return *answer;
}

bool PanePage::replaceRenderer(std::function<void()> then) {
    const qint64 pid = renderProcessPid();
    // No process of its own (none started yet, or the engine runs in this process).
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    auto done = std::make_shared<bool>(false);
    auto finish = [this, done, then] {
        if (*done)
            return;
        *done = true;
        // Out of the engine's own notification: the next load starts from the event loop.
        QTimer::singleShot(0, this, then);
    };
    connect(
        this, &QWebEnginePage::renderProcessTerminated, this,
        [finish](RenderProcessTerminationStatus, int) { finish(); }, Qt::SingleShotConnection);
    QTimer::singleShot(kRendererEndMs, this, finish);
    qCWarning(lcPane) << "the page does not answer: its renderer" << pid << "is replaced";
    ::kill(pid_t(pid), SIGKILL);
    return true;
}

void PanePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                        const QString& sourceID) {
    // A viewer of ours reports its state from its own scripts, the only ones its page runs.
    if (message.startsWith(QLatin1String("varedida-viewer ")) &&
        sourceID.startsWith(QLatin1String(DocumentSchemeHandler::kScheme) +
                            QLatin1String(":/viewer/")) &&
        DocumentSchemeHandler::isViewerPage(url())) {
        static const QHash<QString, ViewerState> states = {
            {QStringLiteral("loading"), ViewerState::Loading},
            {QStringLiteral("password"), ViewerState::Password},
            {QStringLiteral("ready"), ViewerState::Ready},
            {QStringLiteral("failed"), ViewerState::Failed}};
        const QString what = message.mid(16);
        if (what.startsWith(QLatin1String("selection "))) {
            viewerHasSelection_ = what != QLatin1String("selection none");
            emit viewerSelectionChanged(what == QLatin1String("selection whole"));
            return;
        }
        if (what == QLatin1String("text early")) {
            viewerTextEarly_ = true;
        } else if (what == QLatin1String("text complete") || what == QLatin1String("text none")) {
            viewerTextComplete_ = true;
            viewerHasText_ = what == QLatin1String("text complete");
        } else if (what.startsWith(QLatin1String("state ")))
            viewerState_ = states.value(what.mid(6), viewerState_);
        emit viewerChanged();
        return;
    }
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

void PanePage::javaScriptAlert(const QUrl& origin, const QString&) {
    qCDebug(lcPane) << "declined a message box of" << origin;
    // Dropped: a message box of the page's would hold the whole program (a page may raise them
    // without end), and a reader has no use for them.
}

bool PanePage::javaScriptConfirm(const QUrl&, const QString& msg) {
    // The engine asks here, with this text of its own, whether to leave a page that wants to
    // keep the user: the user's navigation goes on. A page's own question is declined.
    return msg == QCoreApplication::translate("QWebEnginePage",
                                              "Are you sure you want to leave this page? Changes "
                                              "that you made may not be saved.");
}

bool PanePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false; // declined, as if cancelled
}

} // namespace vd::pane
