#pragma once

// The save-speech command: the save dialog, then the speech of the chosen text (the document
// shown, taken as "play the whole material" takes it, or the text box's) goes into the chosen
// file in the background, under a progress dialog that can cancel it. It is given the pane, the
// reading sources and the window its dialogs belong to; each save is given the voice, the speak
// flags, the text box's text and what stops the reading. The window decides when it may run.

#include "speech/SaveSpeechDialog.h"
#include "speech/platform/SpeechToFile.h"

#include <QPointer>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vd::pane {
class WebBrowserEx;
}
namespace vd::speech {
class ReadingSources;
}

namespace vd::app {

class SaveSpeechCommand {
public:
    // What one save speaks with, and what it stops first (the voice serves one text at a time).
    struct Speech {
        speech::platform::ISpeechVoice* voice = nullptr;
        int speakFlags = 0;
        QString mainText;
        std::function<void()> stopReading;
    };

    SaveSpeechCommand(pane::WebBrowserEx* pane, speech::ReadingSources* reading, QWidget* window)
        : pane_(pane), reading_(reading), window_(window) {}

    // True while a save runs.
    bool running() const { return file_ && file_->isRunning(); }
    // The dialog, then the save.
    void run(const Speech& with);
    // The save without the dialog: false when nothing was started (the user was told why).
    bool saveAs(const speech::SaveSpeechDialog::Choice& choice, const Speech& with);
    // The speech being saved (or last saved); null before the first.
    speech::platform::SpeechToFile* file() const { return file_.get(); }

private:
    pane::WebBrowserEx* pane_;
    speech::ReadingSources* reading_;
    QWidget* window_;
    std::unique_ptr<speech::platform::SpeechToFile> file_;
    QPointer<QProgressDialog> progress_;
};

} // namespace vd::app
