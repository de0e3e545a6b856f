// The Voices window on the real window and voices: every installed voice under its language's
// own name, found by typing (in the language's own letters), a sample on Space through the
// audio server, and the voice chosen by Enter as the voice buttons choose theirs.

#include "speech/VoicesWindow.h"
#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "browser/FolderTreeWidget.h"
#include "common/WaitFor.h"
#include "skin/PictureButton.h"
#include "speech/Form2.h"
#include "speech/VoiceDirectory.h"
#include "speech/platform/SpVoice.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace vd;
using namespace vdtest;

namespace {

QStringList headings(const speech::VoicesWindow& w) {
    QStringList h;
    for (int i = 0; i < w.voiceTree()->topLevelItemCount(); ++i)
        h << w.voiceTree()->topLevelItem(i)->text(0);
    return h;
}

// Opens the Voices window by its keys, pressed with the focus on the folder tree; null when it
// does not show.
speech::VoicesWindow* openVoicesWindow(StartedApp& app) {
    QTest::keyClick(app.form->TreeView1(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    speech::VoicesWindow* w = nullptr;
    waitUntil(
        [&] {
            w = app.form->findChild<speech::VoicesWindow*>();
            return w && w->isVisible();
        },
        5000);
    return w && w->isVisible() ? w : nullptr;
}

// The installed voices grouped as the window shows them: under the language's own name, found
// by any words of the voice's or the language's names.
TEST(VoicesWindow, LanguagesUnderTheirOwnNames) {
    speech::platform::SpVoice voice;
    const QList<speech::LanguageGroup> groups = speech::groupVoices(voice.GetVoices());
    const auto group = [&](const QString& heading) -> const speech::LanguageGroup* {
        for (const speech::LanguageGroup& g : groups)
            if (g.heading() == heading)
                return &g;
        return nullptr;
    };
    struct Case {
        QString heading;
        QString filter;  // finds every voice of the group
        QString missing; // finds none of them
    };
    const Case cases[] = {
        {QStringLiteral("Русский (Russian)"), QStringLiteral("русский"), QStringLiteral("german")},
        {QStringLiteral("日本語 (Japanese)"), QStringLiteral("日本"), QStringLiteral("русский")},
        {QStringLiteral("Deutsch (German)"), QStringLiteral("GERMAN male"), QStringLiteral("日本")},
        {QStringLiteral("Ελληνικά (Greek)"), QStringLiteral("ελλη"), QStringLiteral("greek xyz")},
        {QStringLiteral("English"), QStringLiteral("english"), QStringLiteral("deutsch")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        const speech::LanguageGroup* g = group(c.heading);
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->voices.isEmpty());
        const int matching =
            int(std::count_if(g->voices.begin(), g->voices.end(), [&](const auto& v) {
                return speech::voiceMatches(*g, v, c.filter);
            }));
        EXPECT_GT(matching, 0);
        for (const speech::VoiceEntry& v : g->voices)
            EXPECT_FALSE(speech::voiceMatches(*g, v, c.missing)) << v.description.toStdString();
    }
    // Every voice is in one group.
    qsizetype voices = 0;
    for (const speech::LanguageGroup& g : groups)
        voices += g.voices.size();
    EXPECT_EQ(voices, voice.GetVoices().Count());
}

TEST(VoicesWindow, EveryVoiceFoundByTypingHeardOnSpaceAndChosenByEnter) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);

    // The keys open it from anywhere in the window.
    speech::VoicesWindow* w = openVoicesWindow(app);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Voices"));
    // Every voice, each once.
    QList<int> all = w->shownVoices();
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), app.form->VoiceCB()->count());
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i);
    EXPECT_TRUE(headings(*w).contains(QStringLiteral("Русский (Russian)")))
        << headings(*w).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(headings(*w).contains(QStringLiteral("English")));

    // Typed slowly, in Cyrillic: only the Russian voices stay.
    for (const QChar c : QStringLiteral("русск")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->filterBox(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->filterBox(), &release);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->filterBox()->text(), QStringLiteral("русск"));
    const QList<int> russian = w->shownVoices();
    ASSERT_FALSE(russian.isEmpty());
    for (int index : russian)
        EXPECT_TRUE(app.form->VoiceCB()->itemText(index).contains(QStringLiteral("Russian")))
            << app.form->VoiceCB()->itemText(index).toStdString();

    // Down goes to the list; Space plays a sample there without touching the program's voice.
    QTest::keyClick(w->filterBox(), Qt::Key_Down);
    ASSERT_NE(w->voiceTree()->currentItem(), nullptr);
    const QString chosen = w->voiceTree()->currentItem()->text(0);
    ASSERT_TRUE(chosen.contains(QStringLiteral("Russian"))) << chosen.toStdString();
    const auto streamsBefore = serverStreams().size();
    QTest::keyClick(w->voiceTree(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return serverStreams().size() > streamsBefore; }, 10000));
    EXPECT_FALSE(app.voice->calls.contains(QStringLiteral("SetVoice(%1)").arg(chosen)));

    // Enter chooses it: the voice changes, the list follows, the window goes.
    QPointer<speech::VoicesWindow> window(w);
    QTest::keyClick(w->voiceTree(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.voice->Voice()->GetDescription(0) == chosen; }, 5000))
        << app.voice->Voice()->GetDescription(0).toStdString();
    EXPECT_EQ(app.form->VoiceCB()->currentText(), chosen);
    EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }, 5000));
    EXPECT_TRUE(app.messages.boxes.empty());
}

// The voice buttons' menu holds the command (with its keys).
TEST(VoicesWindow, TheVoiceButtonsMenuOpensIt) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    for (const char* name : {"man", "woman"}) {
        SCOPED_TRACE(name);
        skin::PictureButton* button = app.form->button(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->contextMenuPolicy(), Qt::ActionsContextMenu);
        ASSERT_EQ(button->actions().size(), 1);
        QAction* voices = button->actions().first();
        EXPECT_EQ(voices->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        voices->trigger();
        auto* w = app.form->findChild<speech::VoicesWindow*>();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The cursor starts on the voice that speaks.
        ASSERT_NE(w->voiceTree()->currentItem(), nullptr);
        EXPECT_EQ(w->voiceTree()->currentItem()->text(0), app.form->VoiceCB()->currentText());
        QPointer<speech::VoicesWindow> window(w);
        w->close();
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }, 5000));
    }
}

// A voice of the user's speech-dispatcher is found, chosen and heard like any other; the options
// dialog says that its sound does not pass through the chosen output. Its voices are listed once
// the daemon has answered, which may be after the window was made.
TEST(VoicesWindow, ASpeechDispatcherVoiceIsChosenAndHeardLikeAnyOther) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    ASSERT_TRUE(speech::platform::waitForAllVoices(30000));
    speech::VoicesWindow* w = openVoicesWindow(app);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->shownVoices().size(), app.form->VoiceCB()->count());
    QTest::keyClicks(w->filterBox(), QStringLiteral("russian speech-dispatcher"));
    const QList<int> shown = w->shownVoices();
    ASSERT_FALSE(shown.isEmpty());
    for (int index : shown)
        EXPECT_TRUE(
            app.form->VoiceCB()->itemText(index).contains(QStringLiteral("speech-dispatcher")))
            << app.form->VoiceCB()->itemText(index).toStdString();
    QTest::keyClick(w->filterBox(), Qt::Key_Down);
    ASSERT_NE(w->voiceTree()->currentItem(), nullptr);
    const QString chosen = w->voiceTree()->currentItem()->text(0);
    QTest::keyClick(w->voiceTree(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.voice->Voice()->GetDescription(0) == chosen; }, 5000))
        << app.voice->Voice()->GetDescription(0).toStdString();
    EXPECT_EQ(app.form->VoiceCB()->currentText(), chosen);

    // The options dialog says where its sound goes, to the eye and to a screen reader.
    speech::Form2* options = app.form->Form2();
    options->show();
    EXPECT_TRUE(options->lblVoiceOutput->isVisible());
    EXPECT_TRUE(options->lblVoiceOutput->text().contains(chosen));
    EXPECT_EQ(options->AudioOutputCB->accessibleDescription(), options->lblVoiceOutput->text());

    // Read with it: every word is reported in order as the daemon speaks it.
    QStringList words;
    const QString text = QStringLiteral("Привет, мир. Как дела?");
    QObject::connect(
        app.voice, &speech::platform::ISpeechVoice::Word,
        [&](int, qint64, int position, int length) { words << text.mid(position, length); });
    bool ended = false;
    QObject::connect(app.voice, &speech::platform::ISpeechVoice::EndStream,
                     [&](int, qint64) { ended = true; });
    app.form->MainTxtBox()->setText(text);
    app.form->button(QStringLiteral("speakbtn"))->click();
    ASSERT_TRUE(waitUntil([&] { return ended; }, 30000));
    EXPECT_EQ(words, QStringList({"Привет", "мир", "Как", "дела"}));
    EXPECT_TRUE(app.messages.boxes.empty());

    // Back to a voice of the program's own: the note goes.
    app.form->selectVoiceEntry(0);
    options->updateVoiceOutputNote();
    EXPECT_FALSE(options->lblVoiceOutput->isVisible());
}

} // namespace
