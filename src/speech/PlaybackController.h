#pragma once

// The playback state and the speak, pause and stop commands, with the view they drive.

#include "speech/platform/SpeechApi.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace vd::speech {

// What the playback state drives on screen. The main window implements it; the options
// dialog stands behind textBoxHoldsFileName().
class PlaybackView {
public:
    virtual ~PlaybackView() = default;
    // The hidden text box that holds what is spoken.
    virtual QString mainText() const = 0;
    // The language the text box's text declares (a tag such as "de"), or empty.
    virtual QString mainTextLanguage() const { return {}; }
    virtual void setMainTextSelection(int start, int length) = 0;
    virtual void setSpeakEnabled(bool enabled) = 0;
    virtual void setPauseStopEnabled(bool enabled) = 0;
    // The monitor window's picture: active while speaking, idle otherwise.
    virtual void setMonitorActive(bool active) = 0;
    // Whether the speech options say the text box holds a file name rather than the text: asks
    // the options dialog, which is made again first if it was closed. Asked once per word.
    virtual bool textBoxHoldsFileName() = 0;
    // A word of the text box's text is being spoken in the stream `stream` (not raised while
    // the text box holds a file name); the stream `stream` ended (0: a stop ended them all).
    virtual void wordSpoken(int /*stream*/, int /*start*/, int /*length*/) {}
    virtual void speechEnded(int /*stream*/) {}
};

// The voice, or a SpeechError when there is none (released at shutdown).
platform::ISpeechVoice& requireVoice(platform::ISpeechVoice* voice);

// The speak flags word that goes with every speak request.
constexpr int kDefaultSpeakFlags =
    platform::SVSFlagsAsync | platform::SVSFPurgeBeforeSpeak | platform::SVSFIsXML; // 11

// The playback state (speaking, paused, the pause toggle) and the speak, pause and stop
// commands, with the handlers of the voice's stream and word events.
class PlaybackController : public QObject {
    Q_OBJECT
public:
    PlaybackController(platform::ISpeechVoice* voice, PlaybackView* view,
                       QObject* parent = nullptr);

    bool Speaking() const { return speaking_; }
    bool Paused() const { return paused_; }
    short PauseToggle() const { return pauseToggle_; }
    void setPauseToggle(short value) { pauseToggle_ = value; }
    int SpeakFlags() const { return speakFlags_; }
    void setSpeakFlags(int flags) { speakFlags_ = flags; }

    // Speak command: speaks the text box, or resumes paused speech.
    void speak() { speakFrom(0); }
    // The same from `offset` in the text box: its word events count from the text box's start.
    void speakFrom(int offset);
    // Whether speech can start mid-text: the text box holds the text itself (not a file name),
    // it is spoken asynchronously, and without markup, which a cut could leave broken.
    bool canSpeakFrom() const { return canSpeakFrom(view_->mainText()); }
    // The same for `text`, were it in the text box.
    bool canSpeakFrom(const QString& text) const;
    // The text box's text from `offset` on, spoken after the speech under way: queued behind
    // it (and paused while it is), its words counted from the text box's start, and the
    // reading going on from one to the other without ending between them. Spoken at once
    // (speakFrom()) when no speech is under way.
    void speakOn(int offset);
    // Where the speech is in the text box: the start of the word last spoken, or where the
    // speech began before its first word.
    int spokenPosition() const { return position_; }
    // Pause command: flips the pause toggle and pauses or resumes.
    void pause();
    // Stop command: drops everything queued and playing.
    void stop();

    // Sets the state and what shows it; stateChanged() follows when speaking or paused changed.
    void UpdatePlaybackState(bool speaking, bool paused);
    void HighlightRange(int start, int length);

    // Detaches from the voice (before it is released).
    void releaseVoice();
    // True while a speak command is inside the voice's Speak (a synchronous Speak runs the
    // voice's events meanwhile): the voice must not be released under it.
    bool inSpeakCall() const { return speakCalls_ > 0; }
    // The stream number of the last speak command's speech (0 before the first); streams are
    // numbered in the order they are queued.
    int lastStream() const { return lastStream_; }

    // Voice event handlers.
    void onStartStream(int streamNumber, qint64 streamPosition);
    void onWord(int streamNumber, qint64 streamPosition, int characterPosition, int length);
    void onEndStream(int streamNumber, qint64 streamPosition);
    void onStreamError(int streamNumber, long number, const QString& description);

signals:
    // Speaking() or Paused() changed.
    void stateChanged();

private:
    // Selects the word [start, start + length) in the text box (cut at the text's end).
    void selectSpokenRange(int start, int length);
    QPointer<platform::ISpeechVoice> voice_;
    PlaybackView* view_;
    bool speaking_ = false;
    bool paused_ = false;
    short pauseToggle_ = 0;
    int speakFlags_ = kDefaultSpeakFlags;
    int speakCalls_ = 0;
    int lastStream_ = 0;
    // The offset in the text box of each stream that speaks from past its start.
    QHash<int, int> streamOffsets_;
    // The streams that another queued by speakOn() follows: their end is not the reading's.
    QSet<int> followed_;
    int position_ = 0;
};

} // namespace vd::speech
