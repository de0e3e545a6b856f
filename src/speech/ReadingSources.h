#pragma once

// The reading sources that take text from the document shown in the pane: the whole document
// (select all, then copy) or its selection (copy), through the clipboard, into the text box,
// then the speak command. The copy's waits let events run, so clicks arrive while a read is
// under way: a stop or an exit cancels the read, any other command waits for nothing and is
// ignored until the read is done (busy()). The window carries out the copy and the speaking
// through ReadingView.

#include <QString>
#include <functional>
#include <optional>

namespace vd::speech {

class ReadingView {
public:
    // The article: a web page's main text, without its navigation, sidebars and footer.
    enum class Copy { WholeDocument, Selection, Article };
    enum class Result {
        Copied,      // the clipboard holds the copied text
        NoSelection, // nothing to copy: nothing selected, or no text that select-all takes
        NotCopied,   // the copy of a selection did not reach the clipboard
        NotReady,    // the document was still loading at the bound
        NoAnswer,    // the document does not answer (a script keeps its page busy)
        Stopped,     // the pane stopped: the process that showed the document ended
        Cancelled,   // `cancelled` said so during a wait, or the document went away
        NoText,      // the document shown has no text (a picture, a page saying it cannot be shown)
    };
    virtual ~ReadingView() = default;
    // Puts the document's text or its selection on the clipboard, as the keyboard would;
    // asks `cancelled` after each wait. With `early`, a copy of the whole document that has to
    // wait for a long document's text may hand over its first part meanwhile (once at most):
    // text that the whole most likely starts with.
    virtual Result copyFromDocument(Copy what, const std::function<bool()>& cancelled,
                                    const std::function<void(const QString& part)>& early) = 0;
    virtual QString clipboardText() const = 0;
    virtual void setMainText(const QString& text) = 0;
    // The text box takes `text`, which goes on from what it holds and is being spoken (the
    // pane's first part of the same document): the speech of that part goes on, followed as
    // before.
    virtual void extendMainText(const QString& text) { setMainText(text); }
    // The speak command, and the same from an offset in the text box.
    virtual void speak() = 0;
    virtual void speakFrom(int offset) = 0;
    // Whether `text` put in the text box could be spoken while more text is still coming: the
    // speech is asynchronous and can go on from any place in it (see speakOn()).
    virtual bool canSpeakInParts(const QString& /*text*/) const { return false; }
    // The text box's text from `offset` on is spoken after the speech under way (queued behind
    // it, paused if it is paused); spoken at once when no speech is under way.
    virtual void speakOn(int offset) { speakFrom(offset); }
    // Where the speech is in the text box: the start of the word last spoken.
    virtual int spokenPosition() const { return 0; }
    // Whether speech is paused.
    virtual bool speechPaused() const { return false; }
    // The stop command's speech part: everything queued and playing ends.
    virtual void stopSpeech() {}
    // Loads the document shown again (after the pane stopped).
    virtual void reloadDocument() = 0;
};

class ReadingSources {
public:
    explicit ReadingSources(ReadingView* view) : view_(view) {}

    // The clipboard's text at start-up; a selection equal to it is not spoken.
    void setClipboardBaseline(const QString& text) { baseline_ = text; }
    QString clipboardBaseline() const { return baseline_; }

    // Play the whole material: the clipboard's text after select-all and copy. Play the
    // selection: the clipboard's text after copy, unless it is the baseline. A read whose copy
    // did not happen (nothing to copy, a document not ready, a copy that failed) tells the user
    // why and speaks nothing: the clipboard's earlier text is never taken for the document's.
    void playWholeDocument() { read(ReadingView::Copy::WholeDocument); }
    void playSelection() { read(ReadingView::Copy::Selection); }
    // Read the article: a web page's main text, read and followed like a selection.
    void playArticle() { read(ReadingView::Copy::Article); }
    // Play the whole material from a place in it: `start` finds the offset in the copied text.
    void playWholeDocumentFrom(const std::function<int(const QString& text)>& start);
    // The whole document's text, copied as play the whole material copies it, for another
    // use than speaking it now; none when the read was cancelled or found no text (the user
    // has been told why).
    std::optional<QString> copyWholeDocument() { return copy(ReadingView::Copy::WholeDocument); }

    // True while a read waits on the document's copy.
    bool busy() const { return reading_; }
    // True while a whole-document read speaks the document's first part and waits for the rest
    // (the pause command works meanwhile).
    bool speakingFirstPart() const { return reading_ && !firstPart_.isEmpty(); }
    // A stop or the exit: a read under way ends without speaking; after close() none starts.
    void cancel() { cancelled_ = true; }
    void close() {
        closed_ = true;
        cancelled_ = true;
    }

private:
    void read(ReadingView::Copy what);
    std::optional<QString> copy(ReadingView::Copy what, bool inParts = false);

    ReadingView* view_;
    QString baseline_;
    // The first part of the document spoken while its whole text is being made.
    QString firstPart_;
    bool reading_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
};

} // namespace vd::speech
