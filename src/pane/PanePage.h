#pragma once

// The pane's browser page: navigations reported before they start, rules for local documents.

#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vd::pane {

class DocumentSchemeHandler;

// The pane's browser page: reports every navigation of the page and of its frames before it
// starts (and lets the pane cancel it), reports frames' commits and completions, and keeps a
// few rules for local documents.
//
// Local documents (files and the pane's own pages) run no page scripts: scripts are switched off
// when the page is about to show one and on again for a web page and for a viewer page of the
// pane's own (PDF, Word, EPUB, RTF), whose policy runs the viewer's scripts and no other. The
// pane's own scripts run in an isolated script world (QWebEngineScript::ApplicationWorld), which
// the setting leaves alone. A local document does not navigate by itself out of its folder (a
// refresh to another file).
//
// Page dialogs never block the program: an alert is dropped, a confirm or a prompt is answered
// "cancel", and the engine's "leave this page?" question is answered "leave".
//
// Frames: the engine reports frame navigations to acceptNavigationRequest, but has no signal for
// a frame's document completing. A small script runs in every frame (in an isolated script
// world the page's own scripts cannot see) and reports the frame's start and its load event
// through a console message that carries a secret of this page.
class PanePage : public QWebEnginePage {
    Q_OBJECT
public:
    PanePage(QWebEngineProfile* profile, DocumentSchemeHandler* handler, QObject* parent);

    // The document's own URL of the current page (a page of the pane's scheme reports the
    // document it stands for).
    QUrl publicUrl() const;
    QUrl publicUrl(const QUrl& engineUrl) const;
    DocumentSchemeHandler* documentHandler() const { return handler_; }

    // The document URL of the last main-frame navigation the engine asked about (accepted or
    // not), then forgets it. Loads the engine starts without asking (about:blank) differ.
    QUrl takeLastAskedMainUrl() { return std::exchange(lastAskedMainUrl_, QUrl()); }

    // Loads `url`, through the pane's scheme where the document needs it (XML as source text).
    void loadDocument(const QUrl& url);
    // Loads the request as it stands. The pane loads through these (and loadDocument) only, so
    // that a load asked for counts as under way from the call on.
    void loadUrl(const QUrl& url);
    void loadRequest(const QWebEngineHttpRequest& request);
    // True from a load asked for (or one the page starts by itself) until it finishes: the
    // document shown is about to change.
    bool loading() const { return loadAsked_ || loadStarted_; }
    // True from the end of the process that showed the page (a crash, or the system ending it
    // for its memory) until the next load: the pane shows nothing that answers.
    bool rendererEnded() const { return rendererEnded_; }

    // The text the reading commands copy: the selected text of the document (the whole
    // document selected first where `selectAll`), as the engine copies it (a no-break space as
    // a space), taken by a script of ours in the page itself, so that neither where the
    // keyboard focus is nor a copy handler of the page changes it. Empty when nothing is
    // selected; none when the page does not answer within `timeoutMs` or `giveUp` holds first.
    std::optional<QString> selectionText(bool selectAll, int timeoutMs,
                                         const std::function<bool()>& giveUp = {});
    // The article of the page (its main text, found by Readability on a copy of the document:
    // the page, its selection and its scripts see nothing), each paragraph on a line of its own.
    // Empty when the page holds no article; none as for selectionText().
    std::optional<QString> articleText(int timeoutMs, const std::function<bool()>& giveUp = {});
    // The first part of a long document's text that the viewer shown has made so far, while it
    // makes the rest (see viewerTextEarly()): what the whole document's copy most likely starts
    // with, ending at a sentence's end. Empty when the viewer has none; none as for
    // selectionText().
    std::optional<QString> earlyViewerText(int timeoutMs, const std::function<bool()>& giveUp = {});
    // The start of a long plain-text document (its first `most` characters, when it holds at
    // least `least`), taken without selecting anything: what the whole document's copy starts
    // with. Empty for any other document; none as for selectionText().
    std::optional<QString> plainTextStart(int least, int most, int timeoutMs,
                                          const std::function<bool()>& giveUp = {});
    // The language the document declares where the text last taken by selectionText(),
    // earlyViewerText(), plainTextStart() or articleText() starts (its `lang`, such as "de" or
    // "pt-BR"), or empty when it declares none.
    QString selectionLanguage() const { return selectionLanguage_; }

    // True when a trivial script of the pane's own answers within `timeoutMs` (false for a page
    // stuck in a script). Lets events run while it waits; stops waiting early, with false, once
    // `giveUp` holds.
    bool answers(int timeoutMs, const std::function<bool()>& giveUp = {});
    // Asks the page's renderer for a trivial answer without waiting: `answered` becomes true
    // when it comes.
    void probe(const std::shared_ptr<bool>& answered);
    // Ends the page's render process (a page stuck in a script holds it), then runs `then` once
    // the engine has let it go, so that the next load starts a fresh one. Returns false, and
    // runs nothing, when the page has no render process of its own to end.
    bool replaceRenderer(std::function<void()> then);

    // What the viewer page shown reports of itself (None when the page is no viewer of ours):
    // still opening the document, asking for its password, showing it, or unable to open it.
    enum class ViewerState { None, Loading, Password, Ready, Failed };
    ViewerState viewerState() const { return viewerState_; }
    // True once the viewer shown has put all of its document's text into the page.
    bool viewerTextComplete() const { return viewerTextComplete_; }
    // True once the viewer shown has put a first part of a long document's text into the page,
    // which earlyViewerText() gives, while it makes the rest.
    bool viewerTextEarly() const { return viewerTextEarly_; }
    // False once the viewer shown has found that its document has no text (pictures only).
    bool viewerHasText() const { return viewerHasText_; }
    // True while the viewer shown reports a selection (the engine does not report a large one).
    bool viewerHasSelection() const { return viewerHasSelection_; }

signals:
    // The viewer page shown reported a new state, or its text complete.
    void viewerChanged();
    // The selection in the viewer page shown changed; `whole` when it takes the whole document.
    void viewerSelectionChanged(bool whole);
    // A navigation of the main frame or of a frame is about to start; set cancel to stop it.
    void navigationRequested(const QUrl& url, int type, bool isMainFrame, bool& cancel);
    void frameNavigated(const QUrl& url);
    void frameCompleted(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

private:
    // Runs `script` in the world of ours of the main frame; it answers {text, lang}. The text,
    // or none as for selectionText(); the language is kept for selectionLanguage().
    std::optional<QString> textOf(const QString& script, int timeoutMs,
                                  const std::function<bool()>& giveUp);
    // Page scripts on for web documents and the viewers of ours, off for local documents.
    void allowScriptsFor(const QUrl& engineUrl);
    void askLoad(const QUrl& engineUrl);

    DocumentSchemeHandler* handler_;
    QString token_;
    QUrl lastAskedMainUrl_;
    bool rendererEnded_ = false;
    QString selectionLanguage_;
    ViewerState viewerState_ = ViewerState::None;
    bool viewerTextComplete_ = false;
    bool viewerTextEarly_ = false;
    bool viewerHasText_ = true;
    bool viewerHasSelection_ = false;
    bool loadAsked_ = false;   // a load was asked for and has not started yet
    bool loadStarted_ = false; // a load started and has not finished yet
    QUrl loadAskedUrl_;
};

} // namespace vd::pane
