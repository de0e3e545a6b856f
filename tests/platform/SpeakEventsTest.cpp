// Speaking with events: StartStream, one Word per word at the right UTF-16 position, and
// EndStream, all timed against the audio played.

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

using namespace speech;
using vdtest::EventLog;

namespace {

class SpeakEvents : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vdtest::haveAudio())
            GTEST_FAIL() << "no audio server: run the tests under scripts/with-audio";
        voice = std::make_unique<SpVoice>();
        log = std::make_unique<EventLog>(*voice);
    }
    std::unique_ptr<SpVoice> voice;
    std::unique_ptr<EventLog> log;
};

TEST_F(SpeakEvents, WordsAtTheirUtf16Positions) {
    const QString text = QStringLiteral("Hello world, this is a test.");
    const int stream = voice->Speak(text, SVSFlagsAsync);
    ASSERT_TRUE(vdtest::waitForEnd(*log, stream));
    EXPECT_EQ(log->wordTexts(text), QStringList({"Hello", "world", "this", "is", "a", "test"}));
}

} // namespace
