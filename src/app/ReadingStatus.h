#pragma once

// What screen readers are told of the reading as it changes: a status that announces
// "Reading", "Paused" and "Stopped" (a notification, shown anew at each change, which screen
// readers speak as it appears), and the play and pause buttons checked while their state holds.

#include <QWidget>

namespace vd::skin {
class PictureButton;
}
namespace vd::speech {
class PlaybackController;
}

namespace vd::app {

class ReadingStatus : public QWidget {
    Q_OBJECT
public:
    // A status of the window (a point of it, drawn as nothing), kept in step with `playback`.
    ReadingStatus(QWidget* window, skin::PictureButton* play, skin::PictureButton* pause,
                  speech::PlaybackController* playback);

    // What the status says now ("Reading", "Paused" or "Stopped"); empty before any change.
    QString text() const { return accessibleName(); }

private:
    void playbackChanged();

    skin::PictureButton* play_;
    skin::PictureButton* pause_;
    speech::PlaybackController* playback_;
};

} // namespace vd::app
