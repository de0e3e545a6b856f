#include "speech/VoiceSettings.h"

#include "speech/Form2.h"
#include "speech/PlaybackController.h"
#include "speech/SpeechErrorBox.h"

#include <QCoreApplication>

namespace vd::speech {

using platform::SpeechError;

VoiceSettings::VoiceSettings(platform::ISpeechVoice* voice, PlaybackController* playback,
                             VoiceSettingsView* view)
    : voice_(voice), playback_(playback), view_(view) {}

namespace {

// The voice list's entries: each voice's description, in the voices' order.
QStringList descriptionsOf(const platform::ObjectTokens& tokens) {
    QStringList descriptions;
    for (const auto& token : tokens)
        descriptions << token->GetDescription(0);
    return descriptions;
}

} // namespace

void VoiceSettings::fillVoiceList() {
    platform::ISpeechVoice& voice = requireVoice(voice_);
    view_->setVoiceEntries(descriptionsOf(voice.GetVoices()));
    // With no voice there is no entry 0: the selection fails and so does the start-up.
    view_->showVoiceEntry(0);
    setVoiceToken(0);
}

void VoiceSettings::catchUpVoiceList() {
    platform::ISpeechVoice& voice = requireVoice(voice_);
    const platform::ObjectTokens tokens = voice.GetVoices();
    if (tokens.Count() <= view_->voiceEntries().size())
        return;
    const int shown = view_->shownVoiceEntry();
    view_->setVoiceEntries(descriptionsOf(tokens));
    view_->showVoiceEntry(shown);
}

void VoiceSettings::takeVoiceValues() {
    platform::ISpeechVoice& voice = requireVoice(voice_);
    // A value outside a slider's range is refused and ends the start-up.
    view_->setRateValue(voice.Rate());
    view_->setVolumeValue(voice.Volume());
}

void VoiceSettings::setVoiceToken(int index) {
    platform::ISpeechVoice& voice = requireVoice(voice_);
    // The token collection is fetched anew for every call.
    setVoice(voice, voice.GetVoices().Item(index));
}

void VoiceSettings::setVoice(platform::ISpeechVoice& voice, const platform::ObjectTokenPtr& token) {
    voice.SetVoice(token);
    view_->voiceChosen(token ? token->GetDescription(0) : QString());
}

void VoiceSettings::run(const std::function<void()>& call) {
    try {
        call();
    } catch (const SpeechError& e) {
        showSpeechError(QStringLiteral("Voice Error"), e);
    }
}

void VoiceSettings::selectVoiceEntry(int index) {
    view_->showVoiceEntry(index);
    run([&] { setVoiceToken(view_->shownVoiceEntry()); });
}

void VoiceSettings::chooseWoman() {
    if (voice_)
        run([&] { setVoiceToken(0); });
}

void VoiceSettings::chooseMan() {
    if (!voice_)
        return;
    run([&] {
        const platform::ObjectTokens voices = voice_->GetVoices();
        if (voices.Count() < 3)
            throw SpeechError(platform::errors::kTokenNotFound,
                              QCoreApplication::translate(
                                  "VoiceSettings",
                                  "A male voice needs at least three installed voices; %n "
                                  "installed.",
                                  nullptr, voices.Count()));
        setVoice(*voice_, voices.Item(2));
    });
}

void VoiceSettings::onVoiceChange(const platform::ObjectTokenPtr& token) {
    if (!token)
        return;
    const QString description = token->GetDescription(0);
    const QStringList entries = view_->voiceEntries();
    const int index = static_cast<int>(entries.indexOf(description));
    if (index >= 0)
        selectVoiceEntry(index);
}

void VoiceSettings::rateChanged() {
    if (voice_)
        run([&] { voice_->SetRate(view_->rateValue()); });
}

void VoiceSettings::volumeChanged() {
    if (voice_)
        run([&] { voice_->SetVolume(view_->volumeValue()); });
}

void VoiceSettings::reset() {
    if (!voice_)
        return;
    // Output entry 0 in the options dialog (created if closed); it applies the output and
    // then the selected format.
    Form2* options = view_->optionsDialog();
    options->selectAudioOutput(0);
    // The voice plays on the system's default output.
    run([&] { voice_->SetAudioOutput(nullptr); });
    // The first voice.
    selectVoiceEntry(0);
    // The default format.
    options->selectFormatByText(platform::SpAudioFormat::nameOf(platform::SAFT22kHz16BitMono));
    // The greeting, without a line break.
    view_->setMainText(kGreeting);
    // Volume and rate back to their defaults.
    view_->setVolumeValue(100);
    run([&] { voice_->SetVolume(view_->volumeValue()); });
    view_->setRateValue(0);
    run([&] { voice_->SetRate(view_->rateValue()); });
    // The default flags, and the boxes that stand for them.
    playback_->setSpeakFlags(kDefaultSpeakFlags);
    options->showFlags(kDefaultSpeakFlags);
    // Paused speech is resumed; speech that plays goes on.
    if (playback_->Paused())
        run([&] { voice_->Resume(); });
    // The buttons show: not speaking, not paused.
    playback_->UpdatePlaybackState(false, false);
}

} // namespace vd::speech
