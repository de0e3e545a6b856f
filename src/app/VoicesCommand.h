#pragma once

// The Voices command (Ctrl+Shift+V, and the menu of the man and woman buttons): the Voices window
// over every voice of the program's voice. A sample speaks with a voice object of its own, so
// the reading under way is not touched; a choice sets the voice as the voice buttons set theirs,
// and the window's voice list follows.

#include "speech/VoiceDirectory.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

namespace vd::skin {
class PictureButton;
}
namespace vd::speech {
class VoicesWindow;
}
namespace vd::speech::platform {
class ISpeechVoice;
}

namespace vd::app {

class Form1;

class VoicesCommand : public QObject {
    Q_OBJECT
public:
    VoicesCommand(Form1& window, const QList<skin::PictureButton*>& voiceButtons);
    ~VoicesCommand() override;

    // Shows the window (made anew, with the voices installed now) with the cursor on the voice
    // that speaks.
    void run();
    speech::VoicesWindow* window() const;

private:
    void playSample(int index);
    void choose(int index);

    Form1& main_;
    QPointer<speech::VoicesWindow> window_;
    QList<speech::LanguageGroup> groups_; // what the window shows
    std::unique_ptr<speech::platform::ISpeechVoice> sample_;
};

} // namespace vd::app
