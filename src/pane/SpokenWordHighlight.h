#pragma once

// The spoken word, highlighted in the pane's document while it is read.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

namespace vd::pane {

class WebBrowserEx;

// The word being spoken, highlighted in the pane's document and kept in view. The page's side
// (data folder: pane/follow.js) runs in the program's own script world of the page.
//
// A reading from the pane goes: captureCopy() right after the copy took the document's text
// (the page keeps the range the copy took), start() once that text is being spoken (the page
// maps the text onto its text nodes, in parts, after the call returns), then word() for each
// word, and stop() at its end. A word the page cannot place (the page changed, the text came
// from elsewhere) is not highlighted; nothing is ever highlighted in the wrong place. A new
// document ends the reading. The highlight is drawn over the page and changes neither the
// document's text nor the user's selection.
class SpokenWordHighlight : public QObject {
    Q_OBJECT
public:
    explicit SpokenWordHighlight(WebBrowserEx* pane, QObject* parent = nullptr);

    // The highlight's fill and edge (the fill is drawn translucent over the text). By default,
    // the skin's amber, edged in a deeper amber that shows on white and dark pages and over a
    // selection.
    static inline const QColor kFill = QColor(0xf2, 0xa9, 0x3b, 110);
    static inline const QColor kEdge = QColor(0xd9, 0x7a, 0x00);
    void setColours(const QColor& fill, const QColor& edge);

    // The pane's text or selection has just been copied (with `article`, the page's article:
    // the range it spans is the one followed).
    void captureCopy(bool article = false);
    // The copied text is being spoken. Without a copy captured since the last start, the text
    // is not the pane's: the reading before ends and no other begins.
    void start(const QString& spokenText);
    // Highlights the characters [start, start + length) of the spoken text (UTF-16 offsets).
    void word(int start, int length);
    // Removes the highlight and ends the reading.
    void stop();

    // True between start() and stop() (or the end of the document).
    bool active() const { return active_; }
    int readingId() const { return id_; }

    // The page's state of the reading, as JSON (for tests and benchmarks): the text
    // highlighted, how much of the map is built, whether the highlight follows the voice.
    void queryState(const std::function<void(const QString& json)>& answer) const;

private:
    void run(const QString& call, bool withScript = false) const;
    // The page's map of the text, built by `call` a piece at a time. `text` is the text spoken
    // when `call` asks the page for the copy it kept in its place (see start()).
    void buildMap(const QString& call, int id, const QString& text = {});
    void sendText(const QString& text, int id);
    void documentChanged(const QUrl& url);

    QPointer<WebBrowserEx> pane_;
    QString fill_;
    QString edge_;
    QUrl document_;
    int id_ = 0;
    bool captured_ = false;
    bool active_ = false;
};

} // namespace vd::pane
