// An engine that cannot speak ends the stream with an error instead of a silent success.
//
// The engine reads its voices from a copy of its data folder in a temporary folder; once the
// voices are listed, the test removes the English dictionary from the copy, so that loading an
// English voice fails inside the real engine.

#include "PlatformTestSupport.h"

#include "common/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

QString installedEspeakData() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/espeak-ng-data",
                            "/usr/share/espeak-ng-data"})
        if (QFileInfo(QString::fromLatin1(dir) + QStringLiteral("/phontab")).exists())
            return QString::fromLatin1(dir);
    return {};
}

TEST(EngineFailure, AVoiceThatCannotBeLoadedEndsItsStreamWithAnError) {
    const QString source = installedEspeakData();
    ASSERT_FALSE(source.isEmpty()) << "eSpeak NG data not found";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                {QStringLiteral("-r"), source, dir.filePath("espeak-ng-data")}),
              0);
    // Read when the synthesis thread starts, which is at the first voice of this process.
    qputenv("ESPEAK_DATA_PATH", dir.path().toLocal8Bit());
    ASSERT_TRUE(vdtest::haveAudio());
    SpVoice voice(VoiceOptions{true, false});
    vdtest::EventLog log(voice);
    ASSERT_TRUE(QFile::remove(dir.filePath("espeak-ng-data/en_dict")));

    const int stream =
        voice.Speak(QStringLiteral("Nothing of this can be spoken."), SVSFlagsAsync | SVSFIsNotXML);
    ASSERT_TRUE(vdtest::waitForEnd(log, stream, 20000));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].stream, stream);
    EXPECT_EQ(log.errors[0].number, errors::kEngineFailure);
    EXPECT_TRUE(log.errors[0].description.contains(QStringLiteral("cannot be loaded")))
        << log.errors[0].description.toStdString();
    // The error comes before the end, and no word was reported for speech never made.
    EXPECT_EQ(log.order.back(), QStringLiteral("end"));
    EXPECT_EQ(log.order[log.order.size() - 2], QStringLiteral("error"));
    EXPECT_TRUE(log.words.empty());
}

} // namespace
