#include "pane/NavigationBookkeeping.h"

namespace vd::pane {

void NavigationBookkeeping::beforeNavigate(bool topLevel, const QString& url,
                                           const QString& targetFrameName, bool& cancel) {
    if (!pendingUrl_.isEmpty()) {
        // A new document is already under way: a frame loading or a redirect.
        events_.raiseBeforeNavigate2(url, cancel);
        return;
    }
    documentUrl_.clear();
    pendingUrl_ = url;
    targetFrameName_ = targetFrameName;
    if (topLevel) {
        events_.setAddressText(url);
        events_.raiseNewDocumentStart(url, false, targetFrameName, cancel);
    } else {
        events_.raiseNewDocumentStart(url, true, targetFrameName, cancel);
    }
    // A cancelled start keeps the URL pending.
    if (cancel)
        return;
    events_.raiseBeforeNavigate2(url, cancel);
}

void NavigationBookkeeping::documentComplete(bool topLevel, const QString& url) {
    events_.raiseDocumentComplete(url);
    if (url != pendingUrl_)
        return;
    pendingUrl_.clear();
    documentUrl_ = url;
    events_.addToAddressList(documentUrl_);
    events_.raiseNewDocumentComplete(documentUrl_, !topLevel, targetFrameName_);
}

} // namespace vd::pane
