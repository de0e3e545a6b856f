#pragma once

#include <QWebEnginePage>
#include <utility>

namespace vd::pane {

class DocumentSchemeHandler;

// The pane's browser page: reports every navigation of the page and of its frames before it
// starts (and lets the pane cancel it), reports frames' commits and completions, and keeps a
// few rules for local documents.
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

signals:
    // A navigation of the main frame or of a frame is about to start; set cancel to stop it.
    void navigationRequested(const QUrl& url, int type, bool isMainFrame, bool& cancel);
    void frameNavigated(const QUrl& url);
    void frameCompleted(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    DocumentSchemeHandler* handler_;
    QString token_;
    QUrl lastAskedMainUrl_;
};

} // namespace vd::pane
