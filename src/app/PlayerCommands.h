#pragma once

// The media player's commands (play, pause, play-pause, stop) over the window's own speak, pause
// and stop commands, and the playback status they report, read from the playback state.

#include <QString>
#include <functional>

namespace vd::speech {
class PlaybackController;
}

namespace vd::app {

class PlayerCommands {
public:
    // What the commands act on: the playback state (null before the voice exists) and the
    // window's own speak, pause and stop commands, which decide whether they may run.
    struct Window {
        std::function<speech::PlaybackController*()> playback;
        std::function<void()> speak;
        std::function<void()> pause;
        std::function<void()> stop;
    };
    enum class Status { Playing, Paused, Stopped };

    explicit PlayerCommands(Window window) : window_(std::move(window)) {}

    Status status() const;
    // Resumes paused speech, speaks the text box when nothing is spoken; nothing while playing.
    void play();
    // Pauses speech being played; nothing when it is paused already or nothing is spoken.
    void pause();
    // Pause while playing, play otherwise.
    void playPause();
    void stop();

    // "Playing", "Paused" or "Stopped", as media players name them.
    static QString statusName(Status status);

private:
    Window window_;
};

} // namespace vd::app
