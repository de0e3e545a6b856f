#pragma once

// The speech options dialog: speak flags, audio output and audio format.

#include "speech/platform/SpeechApi.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vd::speech {

class PlaybackController;

// Returns flags with `bit` set when `checked` is not 0, else with it cleared.
constexpr int ApplyFlagBit(int checked, int flags, int bit) {
    return checked != 0 ? (flags | bit) : (flags & ~bit);
}

// The speech options dialog: the speak flags, the audio output and the audio format. Every
// change takes effect at once; OK and CANCEL only close (and destroy) the dialog. Creating it
// runs its initialisation, which puts the flags, the output and the format back to their
// defaults.
class Form2 : public QDialog {
    Q_OBJECT
public:
    Form2(platform::ISpeechVoice* voice, PlaybackController* playback, QWidget* parent = nullptr);

    // The 36 format entries, in list order; the entry at position p carries 4 + p.
    static const QStringList& formatNames();

    void FillFormatList();
    void AddFormatEntry(const QString& name, int value);

    // Selections and box values set by the program run the same handlers as the user's.
    void selectAudioOutput(int index);
    void selectFormat(int index);
    void selectFormatByText(const QString& text);
    void setBox(QCheckBox* box, bool checked);
    // The flag boxes checked as the speak flags `flags` say (each box's own handler runs).
    void showFlags(int flags);

    QCheckBox* chkSpFlagIsXML = nullptr;
    QCheckBox* chkSpFlagAync = nullptr;
    QCheckBox* chkSpFlagPersistXML = nullptr;
    QCheckBox* chkSpFlagPurgeBeforeSpeak = nullptr;
    QCheckBox* chkSpFlagIsFilename = nullptr;
    QCheckBox* chkSpFlagNLPSpeakPunc = nullptr;
    // Remember voice, rate, volume and where the reading stopped (off unless the user asked).
    QCheckBox* chkRemember = nullptr;
    // Runs of another script read by a voice of their language (on unless the user turns it
    // off).
    QCheckBox* chkLanguageVoices = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    // Says so when the voice's sound does not pass through the chosen output
    // (speech-dispatcher's voices play it themselves).
    QLabel* lblVoiceOutput = nullptr;
    QComboBox* AudioOutputCB = nullptr;
    QComboBox* FormatCB = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    // True once the dialog has been closed: it is being destroyed and the next access
    // creates a new one.
    bool isClosed() const { return closed_; }

    // Closes and destroys the dialog (OK, CANCEL, Escape, the window's close button).
    void destroyDialog();
    void reject() override;

    // Shows or hides the note on where the voice's sound goes, for the voice's current voice.
    void updateVoiceOutputNote();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void initialise();
    void boxClicked(QCheckBox* box, int state);
    void outputSelected();
    void formatSelected();

    QPointer<platform::ISpeechVoice> voice_;
    PlaybackController* playback_;
    bool closed_ = false;
};

} // namespace vd::speech
