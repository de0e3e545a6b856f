#pragma once

// The media player's commands (play, pause, play-pause, stop, next and previous sentence) over
// the window's own speak, pause and stop commands, and the playback status they report, read
// from the playback state.

#include <QString>
#include <functional>

namespace vd::speech {
class PlaybackController;
}

namespace vd::app {

class PlayerCommands {
public:
    // What the commands act on: the playback state (null before the voice exists), the
    // window's own speak, pause and stop commands, which decide whether they may run, and the
    // text they speak.
    struct Window {
        std::function<speech::PlaybackController*()> playback;
        std::function<void()> speak;
        std::function<void()> pause;
        std::function<void()> stop;
        // Speaks the text box from an offset.
        std::function<void(int offset)> speakFrom;
        // The text box's text.
        std::function<QString()> text;
    };
    enum class Status { Playing, Paused, Stopped };

    explicit PlayerCommands(Window window) : window_(std::move(window)) {}

    Status status() const;
    // The status a playback state shows (null: stopped).
    static Status statusOf(const speech::PlaybackController* playback);
    // Resumes paused speech, speaks the text box when nothing is spoken; nothing while playing.
    void play();
    // Pauses speech being played; nothing when it is paused already or nothing is spoken.
    void pause();
    // Pause while playing, play otherwise.
    void playPause();
    void stop();
    // Whether the speech can move by sentences: something is spoken and it can start mid-text.
    bool canMove() const;
    // Stop, then speak from the start of the next sentence (nothing after the last one), or of
    // the sentence before the one being spoken (its own start in the first).
    void next();
    void previous();

    // "Playing", "Paused" or "Stopped", as media players name them.
    static QString statusName(Status status);

private:
    // Stops, then speaks from `offset` (nothing for -1).
    void moveTo(int offset);

    Window window_;
};

} // namespace vd::app
