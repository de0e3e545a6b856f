#pragma once

// Helpers for the main-window tests: a message-box recorder, a voice wrapper that records the
// calls the program makes and can refuse them, and a view of what the audio server plays.

#include "AudioServer.h"
#include "MessageRecorder.h"
#include "VoiceDecorator.h"
#include "app/Form1.h"
#include "common/MessageBoxes.h"
#include "common/WaitFor.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vdtest {

using namespace vd;

// The real voice, with every call the program makes recorded by name, and failures that a
// test can inject per call.
class RecordingVoice : public vdtest::VoiceDecorator {
public:
    RecordingVoice() : VoiceDecorator(std::make_unique<vd::speech::platform::SpVoice>()) {}

    std::function<void(const QString& text, int flags)> refuseSpeak;
    std::function<void(int formatType)> failSetFormat;
    std::function<vd::speech::platform::ObjectTokens()> outputs;
    std::function<vd::speech::platform::ObjectTokens(
        const vd::speech::platform::ObjectTokens& real)>
        voices;

    QStringList calls;
    // The texts of the Speak calls (an empty one, a stop, aside), in order.
    QStringList spokenTexts;
    // Set when a voice was destroyed while one of its Speak calls still ran.
    static inline bool destroyedInsideSpeak = false;

    ~RecordingVoice() override {
        if (speaking_ > 0)
            destroyedInsideSpeak = true;
    }

    int Speak(const QString& text, int flags) override {
        calls << QStringLiteral("Speak(%1)").arg(flags);
        if (!text.isEmpty())
            spokenTexts << text;
        if (refuseSpeak)
            refuseSpeak(text, flags);
        ++speaking_;
        const int stream = VoiceDecorator::Speak(text, flags);
        --speaking_;
        return stream;
    }
    void Pause() override {
        calls << QStringLiteral("Pause");
        VoiceDecorator::Pause();
    }
    void Resume() override {
        calls << QStringLiteral("Resume");
        VoiceDecorator::Resume();
    }
    void SetAudioOutputStream(const vd::speech::platform::SpAudioStreamPtr& stream) override {
        if (failSetFormat)
            failSetFormat(stream->Format().Type());
        VoiceDecorator::SetAudioOutputStream(stream);
    }
    vd::speech::platform::ObjectTokens GetVoices(const QString& r = {},
                                                 const QString& o = {}) const override {
        return voices ? voices(VoiceDecorator::GetVoices(r, o)) : VoiceDecorator::GetVoices(r, o);
    }
    void SetVoice(const vd::speech::platform::ObjectTokenPtr& token) override {
        calls << QStringLiteral("SetVoice(%1)").arg(token ? token->GetDescription(0) : QString());
        VoiceDecorator::SetVoice(token);
    }
    vd::speech::platform::ObjectTokens GetAudioOutputs(const QString& r = {},
                                                       const QString& o = {}) const override {
        return outputs ? outputs() : VoiceDecorator::GetAudioOutputs(r, o);
    }

private:
    int speaking_ = 0;
};

// A token that stands for a real one under another description.
class RenamedToken : public vd::speech::platform::ObjectToken {
public:
    RenamedToken(vd::speech::platform::ObjectTokenPtr real, QString description)
        : real_(std::move(real)), description_(std::move(description)) {}
    QString Id() const override { return real_->Id(); }
    QString GetDescription(int) const override { return description_; }
    QString GetAttribute(const QString& name) const override { return real_->GetAttribute(name); }

private:
    vd::speech::platform::ObjectTokenPtr real_;
    QString description_;
};

// Where a control placed at (leftTwips, topTwips) in the 12000 x 9000 twips design window
// sits in `window` at its current size: the same fractions of the window's width and height.
inline QPoint designPlace(const QWidget& window, int leftTwips, int topTwips) {
    const float cw = float(window.width() * 15), ch = float(window.height() * 15);
    const float x = cw * float(double(leftTwips) / 12000), y = ch * float(double(topTwips) / 9000);
    return QPoint(int(std::lround(double(x) / 15)), int(std::lround(double(y) / 15)));
}

// The program itself, built beside the tests.
inline QString programPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/varedida");
}

// Runs a command to its end while events run; returns its standard output.
inline QString runToEnd(const QString& command, const QStringList& args, int timeoutMs = 20000) {
    QProcess p;
    p.start(command, args);
    if (!p.waitForStarted(5000))
        return QString();
    vd::waitUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The program's main window as the X server knows it (its id), once it shows; empty when it
// does not within `timeoutMs`.
inline QString programWindow(int timeoutMs = 30000) {
    return runToEnd(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Varedida 3.0$")},
                    timeoutMs)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .value(0);
}

// A started main window over a recording voice; the voice pointer stays valid while the
// window holds the voice.
struct StartedApp {
    MessageRecorder messages;
    RecordingVoice* voice = nullptr;
    std::unique_ptr<app::Form1> form;
    bool loaded = false;

    // `startDocument`: as given on the command line.
    explicit StartedApp(std::function<void(RecordingVoice&)> prepare = {},
                        const QString& startDocument = {}) {
        form = std::make_unique<app::Form1>([this, prepare] {
            auto v = std::make_unique<RecordingVoice>();
            if (prepare)
                prepare(*v);
            voice = v.get();
            return std::unique_ptr<vd::speech::platform::ISpeechVoice>(std::move(v));
        });
        loaded = form->load();
        if (loaded) {
            if (!startDocument.isEmpty())
                form->setStartDocument(startDocument);
            form->showMaximized();
            // The virtual display has no window manager to activate the new window.
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
        }
    }
    ~StartedApp() {
        if (form && form->Voice())
            form->Voice()->Speak(QString(), vd::speech::platform::SVSFPurgeBeforeSpeak);
    }
};

} // namespace vdtest
