// The remembered settings in a file of a temporary folder: nothing kept until the user asks,
// everything forgotten when they stop asking, and a file that cannot be read or written
// ignored; and the place a stopped reading leaves and where it continues.

#include "speech/RememberedSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::speech {

// Readable values in failure messages.
void PrintTo(const RememberedSettings::Values& v, std::ostream* os) {
    *os << "{voice " << v.voice.toStdString() << ", rate " << v.rate.value_or(-99) << ", volume "
        << v.volume.value_or(-99) << ", " << v.document.toStdString() << " at " << v.position
        << "}";
}

} // namespace vd::speech

using vd::speech::RememberedSettings;

namespace {

// Every field is set, with non-Latin text in the document address and in the last string, so an
// equal load shows that each field, and that text, survives the file.
const RememberedSettings::Values kValues{
    QStringLiteral("English (Great Britain) female"), -3,   80,
    QStringLiteral("file:///home/reader/Книга.html"), 1234, QStringLiteral("и тогда он сказал")};

TEST(RememberedSettings, NothingIsKeptUntilAskedAndAllIsForgottenWhenNoLongerAsked) {
    QTemporaryDir dir;
    // The file sits in a subfolder that does not exist yet; setRemember(true) succeeding below
    // shows that it makes the folder.
    const QString path = dir.filePath(QStringLiteral("varedida/remembered.ini"));
    RememberedSettings settings(path);
    EXPECT_FALSE(settings.remember());
    // While remember() is false, save refuses and writes nothing, so no file appears and load
    // gives empty Values.
    EXPECT_FALSE(settings.save(kValues));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(settings.load(), RememberedSettings::Values{});

    ASSERT_TRUE(settings.setRemember(true));
    EXPECT_TRUE(settings.remember());
    ASSERT_TRUE(settings.save(kValues));
    // A new object on the same path reads the values back, so they reached the file and not only
    // memory.
    EXPECT_EQ(RememberedSettings(path).load(), kValues);

    // Switching off and then on again still loads empty Values: setRemember(false) erases what was
    // saved instead of only hiding it.
    ASSERT_TRUE(settings.setRemember(false));
    EXPECT_EQ(settings.load(), RememberedSettings::Values{});
    ASSERT_TRUE(settings.setRemember(true));
    EXPECT_EQ(settings.load(), RememberedSettings::Values{}) << "turning it off forgot nothing";
}

TEST(RememberedSettings, AFileThatCannotBeReadOrWrittenIsIgnored) {
    QTemporaryDir dir;
    {
        SCOPED_TRACE("a damaged file");
        const QString path = dir.filePath(QStringLiteral("damaged.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Valid lines followed by control bytes: although the file says remember=true, remember()
        // stays false and load is empty, so an unreadable file counts as no file.
        f.write("remember=true\nvoice=Alex\n\x01\x02\n");
        f.close();
        RememberedSettings settings(path);
        EXPECT_FALSE(settings.remember());
        EXPECT_EQ(settings.load(), RememberedSettings::Values{});
    }
    {
        SCOPED_TRACE("a folder that cannot be made (a file stands in its place)");
        // An empty file named blocker takes the folder's path, so the folder cannot be made;
        // setRemember(true) then returns false and the flag does not stay on in memory.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RememberedSettings settings(dir.filePath(QStringLiteral("blocker/remembered.ini")));
        EXPECT_FALSE(settings.setRemember(true));
        EXPECT_FALSE(settings.remember());
        EXPECT_FALSE(settings.save(kValues));
    }
}

TEST(RememberedSettings, AStoppedReadingContinuesWhereItsTextIs) {
    const QString text = QStringLiteral("One two three. Four five six. Seven eight.");
    const int four = int(text.indexOf(QStringLiteral("Four")));
    struct Stop {
        const char* name;
        int spoken;
        int expected;
    };
    // four is 15, the start of the second sentence. A stop there gives it back unchanged; a stop
    // at the last word, at 0 or past the end gives -1, meaning nothing is left to continue.
    const Stop stops[] = {
        {"in the middle", four, four},
        {"at the last word: the reading had ended", int(text.indexOf(QStringLiteral("eight"))), -1},
        {"before the first word", 0, -1},
        {"past the end", int(text.size()) + 5, -1},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(vd::speech::stoppedPlace(text, s.spoken), s.expected);
    }

    struct Continue {
        const char* name;
        QString text;
        int position;
        QString anchor;
        int expected;
    };
    const QString anchor = text.mid(four, 12);
    const QString edited = QStringLiteral("A new first line.\n") + text;
    // anchor is the 12 characters from Four. The 18-character line added in front moves it to 33,
    // where continuePlace finds it; a vanished anchor restarts at 0, an empty one keeps the
    // position, and 500 is clamped to 6, the length of Short.
    const Continue continues[] = {
        {"the same text", text, four, anchor, four},
        {"text added before the place", edited, four, anchor, int(edited.indexOf(anchor))},
        {"the place's text is gone", QStringLiteral("Something else entirely."), four, anchor, 0},
        {"no anchor kept", text, four, QString(), four},
        {"a position past a shorter text", QStringLiteral("Short."), 500, QString(), 6},
    };
    for (const Continue& c : continues) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vd::speech::continuePlace(c.text, c.position, c.anchor), c.expected);
    }
}

} // namespace
