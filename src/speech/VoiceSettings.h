#pragma once

// Voice, rate and volume: the voice list that mirrors the installed voices and follows the
// voice that speaks, the woman and man choices, the rate and volume sliders' values, and the
// reset command that puts voice, output, format, text, rate, volume, flags and playback state
// back to their defaults. The window shows the list, the sliders and the text box through
// VoiceSettingsView.

#include "speech/platform/SpeechApi.h"

#include <QPointer>
#include <QStringList>
#include <functional>

namespace vd::speech {

// The greeting the text box holds at start-up (there with a line break) and after a reset.
inline const QString kGreeting = QStringLiteral("Welcome to Varedida");

class Form2;
class PlaybackController;

class VoiceSettingsView {
public:
    virtual ~VoiceSettingsView() = default;
    // The voice list: hidden and disabled, only the program selects in it.
    virtual void setVoiceEntries(const QStringList& descriptions) = 0;
    virtual QStringList voiceEntries() const = 0;
    virtual void showVoiceEntry(int index) = 0;
    virtual int shownVoiceEntry() const = 0;
    // The sliders; setting a value raises the slider's own change event when it changes (and
    // may refuse a value outside the slider's range by throwing).
    virtual int rateValue() const = 0;
    virtual void setRateValue(int value) = 0;
    virtual int volumeValue() const = 0;
    virtual void setVolumeValue(int value) = 0;
    // The text box that holds what is spoken.
    virtual void setMainText(const QString& text) = 0;
    // The options dialog, created (and initialised) when it is closed.
    virtual Form2* optionsDialog() = 0;
    // The voice that now speaks, by its description: said where a screen reader finds it.
    virtual void voiceChosen(const QString& /*description*/) {}
};

class VoiceSettings {
public:
    VoiceSettings(platform::ISpeechVoice* voice, PlaybackController* playback,
                  VoiceSettingsView* view);

    // Start-up: fills the list, selects its first entry (the first voice) and gives the
    // sliders the voice's rate and volume. Failures end the start-up: they are thrown.
    void fillVoiceList();
    // Adds the voices listed since the list was filled (speech-dispatcher's come later); the
    // shown voice stays.
    void catchUpVoiceList();
    void takeVoiceValues();

    // The list's selection handler, as the program selects: the voice becomes the entry's
    // token.
    void selectVoiceEntry(int index);
    void chooseWoman();
    void chooseMan();
    // The voice's VoiceChange event: selects the first entry with the token's description.
    void onVoiceChange(const platform::ObjectTokenPtr& token);
    // The sliders' change events.
    void rateChanged();
    void volumeChanged();
    void reset();

    // Detaches from the voice (before it is released).
    void releaseVoice() { voice_ = nullptr; }

private:
    void setVoiceToken(int index);
    void setVoice(platform::ISpeechVoice& voice, const platform::ObjectTokenPtr& token);
    // Voice calls outside the start-up report their failure ("Voice Error") instead of
    // ending the program.
    void run(const std::function<void()>& call);

    QPointer<platform::ISpeechVoice> voice_;
    PlaybackController* playback_;
    VoiceSettingsView* view_;
};

} // namespace vd::speech
