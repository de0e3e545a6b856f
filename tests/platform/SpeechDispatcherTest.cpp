// speech-dispatcher's voices: listed after the engines built in, spoken by the daemon itself
// (its sound goes to the sound server from the daemon) with every word reported as the daemon
// reaches it, and paused, resumed and stopped there. A daemon that is missing lists nothing;
// one that goes away mid-speech ends the stream with an error, and speech works again once a
// new one starts.

#include "speech/platform/SpeechDispatcher.h"
#include "PlatformTestSupport.h"
#include "common/WaitFor.h"
#include "speech/platform/SpeechToFile.h"
#include "speech/platform/SynthWorker.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vd::speech::platform;
using namespace vd::speech::platform::detail;

namespace {

class DispatcherTest : public vdtest::VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        ASSERT_TRUE(SynthWorker::instance().waitForDispatcherVoices(30000))
            << "speech-dispatcher's voices were never listed";
    }

    // The daemon's espeak-ng module voice of a language.
    ObjectTokenPtr dispatcherVoice(const QString& tag) const {
        for (const ObjectTokenPtr& t : voice->GetVoices(QStringLiteral("Vendor=speech-dispatcher")))
            if (t->GetAttribute("LanguageTag") == tag &&
                t->GetDescription().contains(QLatin1String("espeak-ng")))
                return t;
        ADD_FAILURE() << "no speech-dispatcher voice for " << tag.toStdString()
                      << ": is speech-dispatcher-espeak-ng installed?";
        return nullptr;
    }

    // The sound server's streams of the daemon's modules.
    static QStringList daemonStreams() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(10000);
        QStringList names;
        for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n'))
            if (line.contains(QLatin1String("application.name = \"speech-dispatcher-")))
                names << line.trimmed();
        return names;
    }

    static const QString kRussian;
};

const QString DispatcherTest::kRussian =
    QStringLiteral("Привет, мир. Это проверка речи через диспетчер.");

TEST_F(DispatcherTest, ItsVoicesAreListedAfterTheBuiltInOnes) {
    const ObjectTokens all = voice->GetVoices();
    int firstDispatcher = -1;
    int lastBuiltIn = -1;
    int dispatcher = 0;
    for (int i = 0; i < all.Count(); ++i) {
        const bool ours = all.Item(i)->GetAttribute("Vendor") == QLatin1String("speech-dispatcher");
        if (ours) {
            ++dispatcher;
            if (firstDispatcher < 0)
                firstDispatcher = i;
            EXPECT_EQ(all.Item(i)->GetAttribute("PlaysItself"), QStringLiteral("Yes"));
            EXPECT_FALSE(all.Item(i)->GetDescription().contains(QLatin1String("dummy")));
        } else {
            lastBuiltIn = i;
            EXPECT_EQ(all.Item(i)->GetAttribute("PlaysItself"), QStringLiteral("No"));
        }
    }
    EXPECT_GT(firstDispatcher, lastBuiltIn) << "the built-in voices keep their places";
    // espeak-ng's module lists each of its ~130 voices with ~100 variants: one each is kept.
    EXPECT_GE(dispatcher, 80);
    EXPECT_LE(dispatcher, 400);
    // Found by language like any other voice.
    const ObjectTokens russian =
        voice->GetVoices(QStringLiteral("Vendor=speech-dispatcher;Language=419"));
    ASSERT_FALSE(russian.Count() == 0);
    EXPECT_EQ(russian.Item(0)->GetAttribute("LanguageTag"), QStringLiteral("ru"));
}

TEST_F(DispatcherTest, TheDaemonSpeaksAndEveryWordIsReportedInOrder) {
    const ObjectTokenPtr russian = dispatcherVoice(QStringLiteral("ru"));
    ASSERT_TRUE(russian);
    voice->SetVoice(russian);
    const int stream = voice->Speak(kRussian, SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 0));
    // While it speaks, the daemon's module plays on the sound server.
    EXPECT_TRUE(vd::waitUntil([] { return !daemonStreams().isEmpty(); }, 10000));
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream));
    EXPECT_TRUE(log->errors.empty());
    EXPECT_EQ(log->wordTexts(kRussian, stream),
              QStringList({"Привет", "мир", "Это", "проверка", "речи", "через", "диспетчер"}));
    // Its sound never passed through the voice's output.
    EXPECT_TRUE(capture->audio[stream].isEmpty());
    EXPECT_EQ(voice->Voice()->GetAttribute("WordMarks"), QStringLiteral("Yes"));
}

TEST_F(DispatcherTest, PauseResumeAndStopReachTheDaemon) {
    voice->SetVoice(dispatcherVoice(QStringLiteral("en-us")));
    voice->SetRate(10);
    const QString text = QStringLiteral("One two three four five six seven eight nine ten eleven "
                                        "twelve thirteen fourteen fifteen sixteen seventeen.");
    const int stream = voice->Speak(text, SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 1));
    voice->Pause();
    // Paused longer than the whole text takes at this rate: a daemon that went on speaking
    // would have ended it meanwhile, and its words would all come at once on Resume.
    EXPECT_FALSE(vdtest::waitForEnd(*log, stream, 4000));
    const size_t atResume = log->words.size();
    QElapsedTimer resumed;
    resumed.start();
    voice->Resume();
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream));
    EXPECT_GT(resumed.elapsed(), 800) << "the daemon did not hold the speech while paused";
    EXPECT_LE(atResume, 5u);
    EXPECT_EQ(log->wordTexts(text, stream).size(), 17);
    EXPECT_EQ(log->wordTexts(text, stream).last(), QStringLiteral("seventeen"));
    voice->SetRate(0);

    // Stopping cancels the daemon's speech: what is spoken next is heard at once, not after
    // the long sentence.
    const QString longSentence = vdtest::longText(1).repeated(6);
    const int stopped = voice->Speak(longSentence, SVSFlagsAsync);
    ASSERT_TRUE(
        vd::waitUntil([&] { return log->wordTexts(longSentence, stopped).size() >= 2; }, 15000));
    const int next = voice->Speak(QStringLiteral("Done."), SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(vdtest::waitForEnd(*log, next, 5000));
    EXPECT_EQ(log->wordTexts(QStringLiteral("Done."), next), QStringList({"Done"}));
    EXPECT_FALSE(log->ended(stopped));
}

// The voice's rate reaches the daemon: the same text takes far less time at a fast rate.
TEST_F(DispatcherTest, TheRateReachesTheDaemon) {
    voice->SetVoice(dispatcherVoice(QStringLiteral("en-us")));
    const QString text = vdtest::longText(1);
    const auto spokenMs = [&](int rate) {
        voice->SetRate(rate);
        QElapsedTimer timer;
        timer.start();
        const int stream = voice->Speak(text, SVSFlagsAsync);
        EXPECT_TRUE(vdtest::waitForEnd(*log, stream));
        return timer.elapsed();
    };
    const qint64 slow = spokenMs(-5);
    const qint64 fast = spokenMs(5);
    EXPECT_LT(fast * 10, slow * 7) << "slow " << slow << " ms, fast " << fast << " ms";
}

TEST_F(DispatcherTest, ADaemonThatGoesAwayEndsTheStreamAndANewOneSpeaksAgain) {
    voice->SetVoice(dispatcherVoice(QStringLiteral("en-us")));
    const QString text = vdtest::longText(3);
    const int stream = voice->Speak(text, SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForWords(*log, 1));
    // The daemon started for this session (by its socket, so no other is touched).
    const QString socket =
        qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher/speechd.sock");
    ASSERT_EQ(QProcess::execute(QStringLiteral("pkill"),
                                {QStringLiteral("-KILL"), QStringLiteral("-f"),
                                 QStringLiteral("speech-dispatcher .*--socket-path ") + socket}),
              0);
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream, 15000));
    ASSERT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(log->errors[0].stream, stream);

    // The next Speak starts a daemon again.
    const int again = voice->Speak(QStringLiteral("Back again."), SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(*log, again));
    EXPECT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(log->wordTexts(QStringLiteral("Back again."), again), QStringList({"Back", "again"}));
}

TEST_F(DispatcherTest, SpeechOfADaemonVoiceCannotBeSavedAndSaysSo) {
    voice->SetVoice(dispatcherVoice(QStringLiteral("en-us")));
    QTemporaryDir dir;
    SpeechToFile writer;
    QSignalSpy done(&writer, &SpeechToFile::finished);
    writer.start(*voice, QStringLiteral("Not saved."), 0, {dir.filePath("out.wav"), {}, {}});
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(done[0][0].value<SpeechToFile::Outcome>(), SpeechToFile::Outcome::Failed);
    const QString error = writer.errorString();
    EXPECT_TRUE(error.contains(QLatin1String("speech-dispatcher"))) << error.toStdString();
}

// Without a daemon at its address, nothing is listed and the call returns.
TEST(DispatcherVoices, NoDaemonListsNothing) {
    QTemporaryDir dir;
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.filePath("none.sock")).toUtf8());
    QString error;
    const auto voices = listDispatcherVoices(&error);
    qunsetenv("SPEECHD_ADDRESS");
    EXPECT_TRUE(voices.empty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
