// The reading remembered between runs, on the real window and voice with a private
// configuration folder: nothing kept unless the user asked; when asked, the voice, the rate,
// the volume and the place a document's reading stopped come back, the user is offered to
// continue there, and they are kept again at the exit.

#include "AppTestSupport.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/tavSlider.h"
#include "speech/Form2.h"
#include "speech/PlaybackController.h"
#include "speech/RememberedSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace vd;
using namespace vdtest;

namespace {

// The user's configuration folder is a private one for the life of the object.
class PrivateConfig {
public:
    PrivateConfig()
        : old_(qgetenv("XDG_CONFIG_HOME")), wasSet_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    }
    ~PrivateConfig() {
        if (wasSet_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString file() const { return dir_.filePath(QStringLiteral("varedida/remembered.ini")); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool wasSet_;
};

TEST(RememberedReading, NothingIsKeptUnlessTheUserAsked) {
    PrivateConfig config;
    {
        StartedApp app;
        ASSERT_TRUE(app.loaded);
        app.form->RateSldr()->setValue(4);
        app.form->btn1_Click();
    }
    EXPECT_FALSE(QFile::exists(config.file()));
}

// The options dialog's box turns remembering on and off at once; a settings file that cannot
// be written is told, and the box does not claim otherwise next time.
TEST(RememberedReading, TheOptionsDialogTurnsItOnAndOff) {
    PrivateConfig config;
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    speech::RememberedSettings settings(config.file());
    const auto box = [&] {
        return app.form->Form2()->findChild<QCheckBox*>(QStringLiteral("chkRemember"));
    };
    ASSERT_NE(box(), nullptr);
    EXPECT_FALSE(box()->isChecked());
    box()->click();
    EXPECT_TRUE(settings.remember());
    app.form->Form2()->cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !app.form->hasForm2(); }, 5000));
    EXPECT_TRUE(box()->isChecked());
    box()->click();
    EXPECT_FALSE(settings.remember());
    EXPECT_TRUE(app.messages.boxes.empty());

    // A file stands where the settings folder should be.
    ASSERT_TRUE(QFile::remove(config.file()));
    const QString folder = QFileInfo(config.file()).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    box()->click();
    ASSERT_EQ(app.messages.boxes.size(), 1u);
    EXPECT_EQ(app.messages.boxes[0].kind, MessageBoxRequest::Kind::Warning);
    app.form->Form2()->cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !app.form->hasForm2(); }, 5000));
    EXPECT_FALSE(box()->isChecked());
}

TEST(RememberedReading, TheVoiceTheRateTheVolumeAndThePlaceComeBackAndAreKeptAgain) {
    PrivateConfig config;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Рассказ.html"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>A story</title></head><body>"
                "<p>The first sentence is here. The second one follows it.</p>"
                "<p>Then the third sentence, where the reading stopped last time, goes on a "
                "little longer than the others so that there is something to hear. After it "
                "comes the fourth one, and a fifth, and the story ends.</p></body></html>");
    }
    const QString document = QUrl::fromLocalFile(path).toString();
    const QString anchor = QStringLiteral("Then the third sentence, where the reading stopped");
    QString voice;
    {
        StartedApp first;
        ASSERT_TRUE(first.loaded);
        const QStringList voices = first.form->voiceEntries();
        ASSERT_GE(voices.size(), 2);
        voice = voices[1];
        first.form->btn1_Click();
    }
    speech::RememberedSettings settings(config.file());
    ASSERT_TRUE(settings.setRemember(true));
    // The place is an offset that no longer fits: the text kept there finds it.
    ASSERT_TRUE(settings.save({voice, 3, 55, document, 5, anchor}));

    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.messages.answer = true;
    EXPECT_EQ(app.form->VoiceCB()->currentText(), voice);
    EXPECT_EQ(app.form->RateSldr()->Value(), 3);
    EXPECT_EQ(app.form->VolumeSldr()->Value(), 55);

    // The document comes back in the pane, and the user is asked whether to continue.
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(app.messages.boxes.begin(), app.messages.boxes.end(),
                               [](const MessageBoxRequest& b) {
                                   return b.kind == MessageBoxRequest::Kind::Question &&
                                          b.text.contains(QStringLiteral("where you stopped"));
                               });
        },
        30000));
    EXPECT_EQ(app.form->WB()->LocationURL(), document);
    // Yes: the reading goes on from the third sentence.
    speech::PlaybackController* playback = app.form->playback();
    ASSERT_TRUE(waitUntil(
        [&] {
            const qsizetype third = app.form->mainText().indexOf(anchor);
            return third > 0 && playback->Speaking() && playback->spokenPosition() >= third;
        },
        30000))
        << app.form->mainText().toStdString() << " at " << playback->spokenPosition();
    const int third = int(app.form->mainText().indexOf(anchor));
    // The user stops during the third sentence, changes the rate and leaves.
    app.form->stopbtn_Click();
    ASSERT_TRUE(waitUntil([&] { return !playback->Speaking(); }, 10000));
    const int stoppedAt = playback->spokenPosition();
    app.form->RateSldr()->setValue(7);
    app.form->btn1_Click();

    const speech::RememberedSettings::Values kept = settings.load();
    EXPECT_EQ(kept.voice, voice);
    EXPECT_EQ(kept.rate, 7);
    EXPECT_EQ(kept.volume, 55);
    EXPECT_EQ(kept.document, document);
    EXPECT_EQ(kept.position, stoppedAt);
    EXPECT_GE(kept.position, third);
    EXPECT_TRUE(app.form->mainText().mid(kept.position).startsWith(kept.anchor));
}

} // namespace
