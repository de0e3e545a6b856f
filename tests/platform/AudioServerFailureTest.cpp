// The sound server or an output going away: the stream ends with an error, nothing waits for
// good, and speech works again as soon as the server or the output is back. Each test runs in
// a child process whose sound server is a private daemon that the test starts and stops.

#include "PlatformTestSupport.h"
#include "PrivateAudioServer.h"

#include "common/WaitFor.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

// The child's server: PULSE_SERVER points at it before anything connects.
std::unique_ptr<vdtest::PrivateAudioServer> makeServer(QStringList sinks = {}) {
    auto server = sinks.isEmpty() ? std::make_unique<vdtest::PrivateAudioServer>()
                                  : std::make_unique<vdtest::PrivateAudioServer>(sinks);
    qputenv("PULSE_SERVER", server->address().toLocal8Bit());
    return server;
}

bool hasError(const vdtest::EventLog& log, int stream, const QString& part) {
    for (const auto& e : log.errors)
        if (e.stream == stream && e.number == errors::kAudioDevice && e.description.contains(part))
            return true;
    return false;
}

QString errorsOf(const vdtest::EventLog& log) {
    QString all;
    for (const auto& e : log.errors)
        all += QString::number(e.stream) + QLatin1Char(' ') + e.description + QLatin1Char('\n');
    return all;
}

// Speaks a short text and checks it plays to its end without an error.
void expectSpeaks(SpVoice& voice, vdtest::EventLog& log) {
    const auto errorsBefore = log.errors.size();
    const int stream = voice.Speak(QStringLiteral("Back again."), SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForEnd(log, stream, 30000));
    EXPECT_EQ(log.errors.size(), errorsBefore) << errorsOf(log).toStdString();
    EXPECT_EQ(log.wordTexts(QStringLiteral("Back again."), stream),
              QStringList({QStringLiteral("Back"), QStringLiteral("again")}));
}

// A server of the test's own (started by start()), a voice and its events.
struct OwnServer {
    explicit OwnServer(QStringList sinks = {}) : server(makeServer(std::move(sinks))) {}
    std::unique_ptr<vdtest::PrivateAudioServer> server;
    std::unique_ptr<SpVoice> voice;
    std::unique_ptr<vdtest::EventLog> log;
    ObjectTokens outputs;

    bool start() {
        if (!server->start())
            return false;
        voice = std::make_unique<SpVoice>();
        log = std::make_unique<vdtest::EventLog>(*voice);
        outputs = voice->GetAudioOutputs();
        return outputs.Count() > 0;
    }
};

TEST(SoundServerGone, StopMidSpeechEndsTheStreamAndARestartedServerPlays) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup;
    ASSERT_TRUE(setup.start());
    auto& server = setup.server;
    SpVoice& voice = *setup.voice;
    vdtest::EventLog& log = *setup.log;
    const int stream = voice.Speak(vdtest::longText(40), SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForWords(log, 2, 30000));

    server->stop();
    ASSERT_TRUE(vdtest::waitForEnd(log, stream, 20000)) << "the stream never ended";
    EXPECT_TRUE(hasError(log, stream, QStringLiteral("sound server")))
        << errorsOf(log).toStdString();
    EXPECT_EQ(log.order.back(), QStringLiteral("end"));
    EXPECT_FALSE(voice.IsBusy());

    // Without a server, speaking fails at once and clearly.
    try {
        voice.Speak(QStringLiteral("Nobody hears this."), SVSFlagsAsync);
        ADD_FAILURE() << "spoke without a server";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number(), errors::kAudioDevice);
    }

    ASSERT_TRUE(server->start());
    expectSpeaks(voice, log);
}

TEST(SoundServerGone, StopWhilePausedSaysItWasPaused) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup;
    ASSERT_TRUE(setup.start());
    SpVoice& voice = *setup.voice;
    vdtest::EventLog& log = *setup.log;
    const int stream = voice.Speak(vdtest::longText(40), SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForWords(log, 2, 30000));
    voice.Pause();
    setup.server->stop();
    ASSERT_TRUE(vdtest::waitForEnd(log, stream, 20000)) << "the stream never ended";
    EXPECT_TRUE(hasError(log, stream, QStringLiteral("sound server stopped while")))
        << errorsOf(log).toStdString();
    EXPECT_TRUE(hasError(log, stream, QStringLiteral("was paused"))) << errorsOf(log).toStdString();
    EXPECT_FALSE(hasError(log, stream, QStringLiteral("playing"))) << errorsOf(log).toStdString();
}

TEST(SoundServerGone, SynchronousSpeakReturnsWhenTheServerStops) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup;
    ASSERT_TRUE(setup.start());
    auto& server = setup.server;
    SpVoice& voice = *setup.voice;
    vdtest::EventLog& log = *setup.log;
    // Stop the server once the speech is under way, from inside the synchronous wait.
    QObject::connect(&voice, &ISpeechVoice::Word, [&](int, qint64, int, int) {
        if (log.words.size() == 2)
            QTimer::singleShot(0, [&] { server->stop(); });
    });
    QTimer guard; // a Speak that never returned would hang the test: fail it instead
    guard.setSingleShot(true);
    guard.start(60000);
    QObject::connect(&guard, &QTimer::timeout, [] { std::abort(); });
    const int stream = voice.Speak(vdtest::longText(40), SVSFIsNotXML);
    guard.stop();
    EXPECT_TRUE(log.ended(stream));
    EXPECT_TRUE(hasError(log, stream, QStringLiteral("sound server")))
        << errorsOf(log).toStdString();
    EXPECT_FALSE(voice.IsBusy());
}

TEST(SoundServerGone, StartedWithoutServerSpeaksOnceItRuns) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    auto server = makeServer(); // not started yet
    ASSERT_FALSE(vdtest::haveAudio());
    SpVoice voice;
    vdtest::EventLog log(voice);
    EXPECT_EQ(voice.GetAudioOutputs().Count(), 0);
    EXPECT_THROW(voice.Speak(QStringLiteral("Nobody hears this."), SVSFlagsAsync), SpeechError);

    ASSERT_TRUE(server->start());
    EXPECT_EQ(voice.GetAudioOutputs().Count(), 1);
    expectSpeaks(voice, log);
}

TEST(OutputGone, AQueuedStreamWhoseOutputWentAwayEndsWithAnError) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup({QStringLiteral("private_a"), QStringLiteral("private_b")});
    ASSERT_TRUE(setup.start());
    ASSERT_EQ(setup.outputs.Count(), 2);
    SpVoice& voice = *setup.voice;
    vdtest::EventLog& log = *setup.log;
    const ObjectTokens& outputs = setup.outputs;
    auto& server = setup.server;
    voice.SetAudioOutput(outputs.Item(0));
    const int first = voice.Speak(vdtest::longText(3), SVSFlagsAsync | SVSFIsNotXML);
    voice.SetAudioOutput(outputs.Item(1));
    const int second = voice.Speak(QStringLiteral("Never heard."), SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForWords(log, 1, 30000));
    ASSERT_TRUE(server->removeSink(QStringLiteral("private_b")));

    ASSERT_TRUE(vdtest::waitForEnd(log, second, 30000));
    EXPECT_TRUE(log.ended(first));
    EXPECT_TRUE(hasError(log, second, QStringLiteral("no longer available")))
        << errorsOf(log).toStdString();
    EXPECT_FALSE(hasError(log, first, QString())) << "the first stream played on its output";
    EXPECT_TRUE(log.wordTexts(QStringLiteral("Never heard."), second).isEmpty());

    voice.SetAudioOutput(outputs.Item(0));
    expectSpeaks(voice, log);
}

// The server moves the streams of a removed output to its default output: the speech goes on
// where the user can hear it, and ends as usual.
TEST(OutputGone, SpeechOnARemovedOutputGoesOnOnTheDefault) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup({QStringLiteral("private_a"), QStringLiteral("private_b")});
    ASSERT_TRUE(setup.start());
    ASSERT_EQ(setup.outputs.Count(), 2);
    SpVoice& voice = *setup.voice;
    vdtest::EventLog& log = *setup.log;
    auto& server = setup.server;
    voice.SetAudioOutput(setup.outputs.Item(1));
    const QString text = vdtest::longText(3);
    const int stream = voice.Speak(text, SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForWords(log, 2, 30000));
    ASSERT_TRUE(server->removeSink(QStringLiteral("private_b")));
    const auto wordsAtRemoval = log.words.size();

    ASSERT_TRUE(vdtest::waitForEnd(log, stream, 60000)) << "still speaking into nothing";
    EXPECT_TRUE(log.errors.empty()) << errorsOf(log).toStdString();
    EXPECT_GT(log.words.size(), wordsAtRemoval + 5);
    EXPECT_EQ(log.wordTexts(text, stream).back(), QStringLiteral("text"));
    EXPECT_FALSE(voice.IsBusy());
}

// The output that is the default when the program first lists them comes first (the options
// dialog's entry 0, which the program starts with); later changes of the default move nothing.
TEST(OutputOrder, DefaultAtStartFirstThenStable) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    OwnServer setup({QStringLiteral("private_a"), QStringLiteral("private_b")});
    ASSERT_TRUE(setup.server->start());
    setup.server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("private_b")});
    SpVoice voice;
    const ObjectTokens first = voice.GetAudioOutputs();
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.Item(0)->Id(), QStringLiteral("private_b"));
    setup.server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("private_a")});
    const ObjectTokens later = voice.GetAudioOutputs();
    ASSERT_EQ(later.Count(), 2);
    EXPECT_EQ(later.Item(0)->Id(), QStringLiteral("private_b"));
    EXPECT_EQ(later.Item(1)->Id(), QStringLiteral("private_a"));
}

} // namespace
