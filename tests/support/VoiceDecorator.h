#pragma once

// A voice that forwards every call to an inner voice and re-raises its events, so that a
// test can make single calls fail the way a real voice fails: override a hook, or set one
// of the `fail...` members to a SpeechError that the call then throws instead of
// forwarding. Typical use: a voice whose Speak refuses, or an output that cannot be set.
//
//   VoiceDecorator voice(std::make_unique<vd::speech::platform::SpVoice>());
//   voice.failSpeak = vd::speech::platform::SpeechError(vd::speech::platform::errors::kAudioDevice,
//   "No output");

#include "speech/platform/SpeechApi.h"

#include <memory>
#include <optional>

namespace vdtest {

class VoiceDecorator : public vd::speech::platform::ISpeechVoice {
public:
    explicit VoiceDecorator(std::unique_ptr<vd::speech::platform::ISpeechVoice> inner,
                            QObject* parent = nullptr)
        : vd::speech::platform::ISpeechVoice(parent), inner_(std::move(inner)) {
        using V = vd::speech::platform::ISpeechVoice;
        connect(inner_.get(), &V::StartStream, this, &V::StartStream);
        connect(inner_.get(), &V::EndStream, this, &V::EndStream);
        connect(inner_.get(), &V::VoiceChange, this, &V::VoiceChange);
        connect(inner_.get(), &V::Word, this, &V::Word);
        connect(inner_.get(), &V::Bookmark, this, &V::Bookmark);
        connect(inner_.get(), &V::StreamError, this, &V::StreamError);
    }

    vd::speech::platform::ISpeechVoice& inner() const { return *inner_; }

    // Errors to throw instead of forwarding (empty: forward).
    std::optional<vd::speech::platform::SpeechError> failSpeak;
    std::optional<vd::speech::platform::SpeechError> failPause;
    std::optional<vd::speech::platform::SpeechError> failResume;
    std::optional<vd::speech::platform::SpeechError> failSetVoice;
    std::optional<vd::speech::platform::SpeechError> failSetRate;
    std::optional<vd::speech::platform::SpeechError> failSetVolume;
    std::optional<vd::speech::platform::SpeechError> failSetAudioOutput;
    std::optional<vd::speech::platform::SpeechError> failSetAudioOutputStream;
    std::optional<vd::speech::platform::SpeechError> failGetVoices;
    std::optional<vd::speech::platform::SpeechError> failGetAudioOutputs;

    // Counts of forwarded or refused calls, for assertions.
    int speakCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    QString lastSpokenText;
    int lastSpeakFlags = 0;
    QString lastTextLanguage; // the text language set when Speak was last called

    int Speak(const QString& text, int flags) override {
        ++speakCalls;
        lastSpokenText = text;
        lastSpeakFlags = flags;
        lastTextLanguage = inner_->TextLanguage();
        beforeSpeak(text, flags);
        return inner_->Speak(text, flags);
    }
    void Pause() override {
        ++pauseCalls;
        throwIf(failPause);
        inner_->Pause();
    }
    void Resume() override {
        ++resumeCalls;
        throwIf(failResume);
        inner_->Resume();
    }
    bool LanguageVoices() const override { return inner_->LanguageVoices(); }
    void SetLanguageVoices(bool on) override { inner_->SetLanguageVoices(on); }
    QString TextLanguage() const override { return inner_->TextLanguage(); }
    void SetTextLanguage(const QString& tag) override { inner_->SetTextLanguage(tag); }
    int Rate() const override { return inner_->Rate(); }
    void SetRate(int rate) override {
        throwIf(failSetRate);
        inner_->SetRate(rate);
    }
    int Volume() const override { return inner_->Volume(); }
    void SetVolume(int volume) override {
        throwIf(failSetVolume);
        inner_->SetVolume(volume);
    }
    vd::speech::platform::ObjectTokenPtr Voice() const override { return inner_->Voice(); }
    void SetVoice(const vd::speech::platform::ObjectTokenPtr& token) override {
        throwIf(failSetVoice);
        inner_->SetVoice(token);
    }
    vd::speech::platform::ObjectTokenPtr AudioOutput() const override {
        return inner_->AudioOutput();
    }
    void SetAudioOutput(const vd::speech::platform::ObjectTokenPtr& token) override {
        beforeSetAudioOutput(token);
        inner_->SetAudioOutput(token);
    }
    vd::speech::platform::SpAudioStreamPtr AudioOutputStream() const override {
        return inner_->AudioOutputStream();
    }
    void SetAudioOutputStream(const vd::speech::platform::SpAudioStreamPtr& stream) override {
        beforeSetAudioOutputStream(stream);
        inner_->SetAudioOutputStream(stream);
    }
    bool AllowAudioOutputFormatChangesOnNextSet() const override {
        return inner_->AllowAudioOutputFormatChangesOnNextSet();
    }
    void SetAllowAudioOutputFormatChangesOnNextSet(bool allow) override {
        inner_->SetAllowAudioOutputFormatChangesOnNextSet(allow);
    }
    vd::speech::platform::ObjectTokens GetVoices(const QString& required = {},
                                                 const QString& optional = {}) const override {
        throwIf(failGetVoices);
        return inner_->GetVoices(required, optional);
    }
    vd::speech::platform::ObjectTokens
    GetAudioOutputs(const QString& required = {}, const QString& optional = {}) const override {
        throwIf(failGetAudioOutputs);
        return inner_->GetAudioOutputs(required, optional);
    }
    bool IsBusy() const override { return inner_->IsBusy(); }

protected:
    // Hooks run before forwarding; the defaults throw the matching `fail...` error.
    virtual void beforeSpeak(const QString& /*text*/, int /*flags*/) { throwIf(failSpeak); }
    virtual void beforeSetAudioOutput(const vd::speech::platform::ObjectTokenPtr& /*token*/) {
        throwIf(failSetAudioOutput);
    }
    virtual void
    beforeSetAudioOutputStream(const vd::speech::platform::SpAudioStreamPtr& /*stream*/) {
        throwIf(failSetAudioOutputStream);
    }

    static void throwIf(const std::optional<vd::speech::platform::SpeechError>& error) {
        if (error)
            throw *error;
    }

private:
    std::unique_ptr<vd::speech::platform::ISpeechVoice> inner_;
};

} // namespace vdtest
