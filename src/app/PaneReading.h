#pragma once

// Reading from the document pane: the copy of its text or selection that the reading sources
// ask for, and which speech the pane's spoken-word highlight follows.

#include "speech/ReadingSources.h"

#include <QString>
#include <functional>
#include <memory>

namespace vd::pane {
class SpokenWordHighlight;
class WebBrowserEx;
} // namespace vd::pane

namespace vd::app {

// Which speech the document follows: the pane's text just copied, from the first stream queued
// after it was put in the text box, while the text box still holds it (a drop on the monitor, a
// reset or a read of something else replaces it), and the language that text declares.
class PaneFollower {
public:
    explicit PaneFollower(pane::WebBrowserEx* pane);
    ~PaneFollower();

    pane::SpokenWordHighlight* highlight() const { return highlight_.get(); }
    // The pane's text has just been copied for a reading (`article`: the page's article);
    // `language` is the one it declares.
    void copied(const QString& language, bool article = false);
    // The text box now holds `text` (its change count `changes`); `lastStream` is the last
    // stream queued before it.
    void textSet(const QString& text, quint64 changes, int lastStream);
    // A word of stream `stream` is spoken, while the text box's change count is `changes`.
    void word(int stream, int start, int length, quint64 changes);
    // The language the text box's text declares while its change count is `changes`: the
    // document's while it holds the pane's copy, none otherwise.
    QString languageFor(quint64 changes) const;
    void ended(int stream);

private:
    std::unique_ptr<pane::SpokenWordHighlight> highlight_;
    QString copiedLanguage_; // of the copy taken, until the text box holds it
    QString language_;       // of the pane's text in the text box
    quint64 fromPane_ = 0;   // the text box's change count while it holds the pane's text
    int streamsBefore_ = 0;
};

// The document's text (whole, or its selection) put on the clipboard for the reading sources,
// and the copy's outcome; a copy of the pane's text is captured for `follower`.
speech::ReadingView::Result copyFromPane(pane::WebBrowserEx& pane, PaneFollower& follower,
                                         speech::ReadingView::Copy what,
                                         const std::function<bool()>& cancelled,
                                         const std::function<void(const QString&)>& early = {});

} // namespace vd::app
