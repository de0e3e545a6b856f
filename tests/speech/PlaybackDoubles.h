#pragma once

// Test doubles for the playback state without a window or an engine: a view that records what
// the controller shows, and a voice driven by the test (it records the calls it gets, throws
// when told to, and raises its events only when the test emits them).

#include "speech/PlaybackController.h"
#include "speech/platform/SpeechApi.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vdtest {

// What the controller shows. Values the controller never set stay empty, so that a test can
// tell "set to false" from "not touched".
class FakePlaybackView : public vd::speech::PlaybackView {
public:
    struct Selection {
        int start;
        int length;
        bool operator==(const Selection&) const = default;
    };

    QString text;
    bool filenameFlag = false;

    std::optional<Selection> selection;
    std::optional<bool> speakEnabled;
    std::optional<bool> pauseStopEnabled;
    std::optional<bool> monitorActive;
    std::optional<int> ended; // the stream whose end ended the speech (0: a stop)

    // Forgets what was shown (the text and the filename flag stay).
    void forgetShown() {
        selection.reset();
        speakEnabled.reset();
        pauseStopEnabled.reset();
        monitorActive.reset();
    }
    bool untouched() const {
        return !selection && !speakEnabled && !pauseStopEnabled && !monitorActive;
    }

    QString mainText() const override { return text; }
    void setMainTextSelection(int start, int length) override { selection = {start, length}; }
    void setSpeakEnabled(bool enabled) override { speakEnabled = enabled; }
    void setPauseStopEnabled(bool enabled) override { pauseStopEnabled = enabled; }
    void setMonitorActive(bool active) override { monitorActive = active; }
    bool textBoxHoldsFileName() override { return filenameFlag; }
    void speechEnded(int stream) override { ended = stream; }
};

inline void PrintTo(const FakePlaybackView::Selection& s, std::ostream* os) {
    *os << "selection " << s.start << '+' << s.length;
}

// A voice or an audio output of a scripted voice: a description and nothing behind it.
class ScriptedToken : public vd::speech::platform::ObjectToken {
public:
    explicit ScriptedToken(QString description) : description_(std::move(description)) {}
    QString Id() const override { return QStringLiteral("scripted/") + description_; }
    QString GetDescription(int = 0) const override { return description_; }
    QString GetAttribute(const QString&) const override { return {}; }

private:
    QString description_;
};

inline std::vector<vd::speech::platform::ObjectTokenPtr>
scriptedTokens(const std::vector<const char*>& descriptions) {
    std::vector<vd::speech::platform::ObjectTokenPtr> tokens;
    for (const char* d : descriptions)
        tokens.push_back(std::make_shared<ScriptedToken>(QString::fromUtf8(d)));
    return tokens;
}

// A voice with no engine behind it. Calls are written down as "Speak(flags)", "Pause" and
// "Resume"; a call named in `failures` throws instead of doing anything (the settings' calls
// "SetVoice", "SetRate", "SetVolume" can be told to fail too, and are not written down). The
// test raises the stream and word events itself (emit voice.Word(...)).
class ScriptedVoice : public vd::speech::platform::ISpeechVoice {
public:
    QStringList calls;
    QString lastSpokenText;
    // What IsBusy answers: whether a stream is still queued or playing.
    bool busy = false;
    // Runs inside Speak, after the call is recorded: a synchronous voice raises its stream's
    // events there.
    std::function<void(const QString& text, int flags)> duringSpeak;
    // The installed voices and audio outputs.
    std::vector<vd::speech::platform::ObjectTokenPtr> voices;
    std::vector<vd::speech::platform::ObjectTokenPtr> outputs;
    // Call name ("Speak", "Pause", "Resume", ...) -> what it throws.
    std::map<QString, std::function<void()>> failures;

    void refuse(const QString& call, vd::speech::platform::SpeechError error) {
        failures[call] = [error = std::move(error)] { throw error; };
    }

    int Speak(const QString& text, int flags) override {
        calls << QStringLiteral("Speak(%1)").arg(flags);
        failIfTold(QStringLiteral("Speak"));
        lastSpokenText = text;
        if (duringSpeak)
            duringSpeak(text, flags);
        return ++lastStream_;
    }
    void Pause() override {
        calls << QStringLiteral("Pause");
        failIfTold(QStringLiteral("Pause"));
    }
    void Resume() override {
        calls << QStringLiteral("Resume");
        failIfTold(QStringLiteral("Resume"));
    }
    bool IsBusy() const override { return busy; }

    // Settings the playback state never touches: plain values.
    int Rate() const override { return rate_; }
    void SetRate(int rate) override {
        failIfTold(QStringLiteral("SetRate"));
        rate_ = rate;
    }
    int Volume() const override { return volume_; }
    void SetVolume(int volume) override {
        failIfTold(QStringLiteral("SetVolume"));
        volume_ = volume;
    }
    vd::speech::platform::ObjectTokenPtr Voice() const override { return voice_; }
    void SetVoice(const vd::speech::platform::ObjectTokenPtr& token) override {
        failIfTold(QStringLiteral("SetVoice"));
        voice_ = token;
    }
    vd::speech::platform::ObjectTokenPtr AudioOutput() const override { return output_; }
    void SetAudioOutput(const vd::speech::platform::ObjectTokenPtr& token) override {
        output_ = token;
    }
    vd::speech::platform::SpAudioStreamPtr AudioOutputStream() const override { return stream_; }
    void SetAudioOutputStream(const vd::speech::platform::SpAudioStreamPtr& stream) override {
        stream_ = stream;
    }
    bool AllowAudioOutputFormatChangesOnNextSet() const override { return allowFormatChanges_; }
    void SetAllowAudioOutputFormatChangesOnNextSet(bool allow) override {
        allowFormatChanges_ = allow;
    }
    vd::speech::platform::ObjectTokens GetVoices(const QString& = {},
                                                 const QString& = {}) const override {
        return vd::speech::platform::ObjectTokens(voices);
    }
    vd::speech::platform::ObjectTokens GetAudioOutputs(const QString& = {},
                                                       const QString& = {}) const override {
        return vd::speech::platform::ObjectTokens(outputs);
    }

private:
    void failIfTold(const QString& call) {
        if (auto it = failures.find(call); it != failures.end())
            it->second();
    }

    int lastStream_ = 0;
    int rate_ = 0;
    int volume_ = 100;
    bool allowFormatChanges_ = true;
    vd::speech::platform::ObjectTokenPtr voice_;
    vd::speech::platform::ObjectTokenPtr output_;
    vd::speech::platform::SpAudioStreamPtr stream_ =
        std::make_shared<vd::speech::platform::SpAudioStream>();
};

} // namespace vdtest
