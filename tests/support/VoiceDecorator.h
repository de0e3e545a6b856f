#pragma once

// A voice that forwards every call to an inner voice and re-raises its events, so that a
// test can make single calls fail the way a real voice fails: override a hook, or set one
// of the `fail...` members to a SpeechError that the call then throws instead of
// forwarding. Typical use: a voice whose Speak refuses, or an output that cannot be set.
//
//   VoiceDecorator voice(std::make_unique<speech::SpVoice>());
//   voice.failSpeak = speech::SpeechError(speech::errors::kAudioDevice, "No output");

#include "speech/platform/SpeechApi.h"

#include <memory>
#include <optional>

namespace vdtest {

class VoiceDecorator : public speech::ISpeechVoice {
public:
    explicit VoiceDecorator(std::unique_ptr<speech::ISpeechVoice> inner, QObject* parent = nullptr)
        : speech::ISpeechVoice(parent), inner_(std::move(inner)) {
        using V = speech::ISpeechVoice;
        connect(inner_.get(), &V::StartStream, this, &V::StartStream);
        connect(inner_.get(), &V::EndStream, this, &V::EndStream);
        connect(inner_.get(), &V::VoiceChange, this, &V::VoiceChange);
        connect(inner_.get(), &V::Word, this, &V::Word);
        connect(inner_.get(), &V::Bookmark, this, &V::Bookmark);
        connect(inner_.get(), &V::StreamError, this, &V::StreamError);
    }

    speech::ISpeechVoice& inner() const { return *inner_; }

    // Errors to throw instead of forwarding (empty: forward).
    std::optional<speech::SpeechError> failSpeak;
    std::optional<speech::SpeechError> failPause;
    std::optional<speech::SpeechError> failResume;
    std::optional<speech::SpeechError> failSetVoice;
    std::optional<speech::SpeechError> failSetRate;
    std::optional<speech::SpeechError> failSetVolume;
    std::optional<speech::SpeechError> failSetAudioOutput;
    std::optional<speech::SpeechError> failSetAudioOutputStream;
    std::optional<speech::SpeechError> failGetVoices;
    std::optional<speech::SpeechError> failGetAudioOutputs;

    // Counts of forwarded or refused calls, for assertions.
    int speakCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    QString lastSpokenText;
    int lastSpeakFlags = 0;

    int Speak(const QString& text, int flags) override {
        ++speakCalls;
        lastSpokenText = text;
        lastSpeakFlags = flags;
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
    speech::ObjectTokenPtr Voice() const override { return inner_->Voice(); }
    void SetVoice(const speech::ObjectTokenPtr& token) override {
        throwIf(failSetVoice);
        inner_->SetVoice(token);
    }
    speech::ObjectTokenPtr AudioOutput() const override { return inner_->AudioOutput(); }
    void SetAudioOutput(const speech::ObjectTokenPtr& token) override {
        beforeSetAudioOutput(token);
        inner_->SetAudioOutput(token);
    }
    speech::SpAudioStreamPtr AudioOutputStream() const override {
        return inner_->AudioOutputStream();
    }
    void SetAudioOutputStream(const speech::SpAudioStreamPtr& stream) override {
        beforeSetAudioOutputStream(stream);
        inner_->SetAudioOutputStream(stream);
    }
    bool AllowAudioOutputFormatChangesOnNextSet() const override {
        return inner_->AllowAudioOutputFormatChangesOnNextSet();
    }
    void SetAllowAudioOutputFormatChangesOnNextSet(bool allow) override {
        inner_->SetAllowAudioOutputFormatChangesOnNextSet(allow);
    }
    speech::ObjectTokens GetVoices(const QString& required = {},
                                   const QString& optional = {}) const override {
        throwIf(failGetVoices);
        return inner_->GetVoices(required, optional);
    }
    speech::ObjectTokens GetAudioOutputs(const QString& required = {},
                                         const QString& optional = {}) const override {
        throwIf(failGetAudioOutputs);
        return inner_->GetAudioOutputs(required, optional);
    }
    bool IsBusy() const override { return inner_->IsBusy(); }

protected:
    // Hooks run before forwarding; the defaults throw the matching `fail...` error.
    virtual void beforeSpeak(const QString& /*text*/, int /*flags*/) { throwIf(failSpeak); }
    virtual void beforeSetAudioOutput(const speech::ObjectTokenPtr& /*token*/) {
        throwIf(failSetAudioOutput);
    }
    virtual void beforeSetAudioOutputStream(const speech::SpAudioStreamPtr& /*stream*/) {
        throwIf(failSetAudioOutputStream);
    }

    static void throwIf(const std::optional<speech::SpeechError>& error) {
        if (error)
            throw *error;
    }

private:
    std::unique_ptr<speech::ISpeechVoice> inner_;
};

} // namespace vdtest
