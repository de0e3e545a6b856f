// The window when the sound server is missing or goes away: one clear message, the window back
// to idle, and speech that plays again as soon as the server runs, without a restart. Each test
// runs in a child process whose sound server is a private daemon that the test controls.

#include "AppTestSupport.h"
#include "PrivateAudioServer.h"
#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "common/WaitFor.h"
#include "skin/PictureButton.h"

#include <QSignalSpy>

using namespace vd;
using namespace vdtest;

namespace {

// Clicks play and waits for the stream to start and end; true when it played to its end.
bool playsToTheEnd(StartedApp& app, const QString& text) {
    app.form->MainTxtBox()->setText(text);
    QSignalSpy started(app.voice, &vd::speech::platform::ISpeechVoice::StartStream);
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    app.form->button(QStringLiteral("speakbtn"))->click();
    return waitUntil([&] { return !started.isEmpty() && !ended.isEmpty(); }, 30000);
}

bool idle(StartedApp& app) {
    return !app.form->playback()->Speaking() &&
           !app.form->button(QStringLiteral("pausebtn"))->isEnabled() &&
           !app.form->button(QStringLiteral("stopbtn"))->isEnabled() &&
           !app.form->Form3()->isActivePicture();
}

TEST(SoundServer, StartedWithoutItOneClearMessageThenPlaysOnceItRuns) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    vdtest::PrivateAudioServer server;
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("kk Error"));
    EXPECT_TRUE(
        app.messages.boxes[0].text.startsWith(QStringLiteral("No audio output is available")))
        << app.messages.boxes[0].text.toStdString();

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(playsToTheEnd(app, QStringLiteral("Now it plays.")));
    EXPECT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_TRUE(idle(app));
}

TEST(SoundServer, StoppedMidSpeechReportsAndGoesIdleThenPlaysAfterARestart) {
    if (vdtest::ranInChildWithOwnServer())
        return;
    vdtest::PrivateAudioServer server;
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    ASSERT_TRUE(server.start());
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    ASSERT_TRUE(app.messages.boxes.empty());
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("Sentence %1 goes on for a while. ").arg(i);
    app.form->MainTxtBox()->setText(longText);
    QSignalSpy words(app.voice, &vd::speech::platform::ISpeechVoice::Word);
    app.form->button(QStringLiteral("speakbtn"))->click();
    ASSERT_TRUE(waitUntil([&] { return words.count() > 2; }, 30000));
    ASSERT_TRUE(app.form->button(QStringLiteral("stopbtn"))->isEnabled());

    server.stop();
    ASSERT_TRUE(waitUntil([&] { return !app.messages.boxes.empty(); }, 20000))
        << "the lost server was never reported";
    EXPECT_EQ(app.messages.boxes[0].title, QStringLiteral("Speak Error"));
    EXPECT_TRUE(app.messages.boxes[0].text.contains(QStringLiteral("sound server")))
        << app.messages.boxes[0].text.toStdString();
    EXPECT_TRUE(waitUntil([&] { return idle(app); }, 5000));

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(playsToTheEnd(app, QStringLiteral("Back again.")));
    EXPECT_EQ(app.messages.boxes.size(), 1u);
}

} // namespace
