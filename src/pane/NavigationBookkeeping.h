#pragma once

// Tells the navigation that begins a new document apart from the ones that follow it.

#include <QString>

namespace vd::pane {

// Tells the navigation that begins a new document apart from the frame and redirect navigations
// that follow it while the document loads, and reports both to the pane's host.
class NavigationBookkeeping {
public:
    // What the bookkeeping raises; the pane turns these into its events.
    class Events {
    public:
        virtual ~Events() = default;
        virtual void setAddressText(const QString& url) = 0;
        virtual void raiseNewDocumentStart(const QString& url, bool isTargetedToFrame,
                                           const QString& targetFrameName, bool& cancel) = 0;
        virtual void raiseBeforeNavigate2(const QString& url, bool& cancel) = 0;
        virtual void raiseDocumentComplete(const QString& url) = 0;
        virtual void addToAddressList(const QString& url) = 0;
        virtual void raiseNewDocumentComplete(const QString& url, bool isTargetedToFrame,
                                              const QString& targetFrameName) = 0;
    };

    explicit NavigationBookkeeping(Events& events) : events_(events) {}

    // A navigation of the browser (topLevel) or of a frame is about to start. Sets cancel when a
    // handler cancels it.
    void beforeNavigate(bool topLevel, const QString& url, const QString& targetFrameName,
                        bool& cancel);
    // The browser (topLevel) or a frame has completed a document.
    void documentComplete(bool topLevel, const QString& url);
    // The next navigation counts as the start of a new document.
    void clearPending() { pendingUrl_.clear(); }

    const QString& pendingUrl() const { return pendingUrl_; }
    const QString& documentUrl() const { return documentUrl_; }
    const QString& targetFrameName() const { return targetFrameName_; }

private:
    Events& events_;
    QString pendingUrl_;
    QString documentUrl_;
    QString targetFrameName_;
};

} // namespace vd::pane
