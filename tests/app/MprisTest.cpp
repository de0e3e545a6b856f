// The window as a media player on the session bus: a client on a connection of its own plays,
// pauses and stops the speech, raises and quits the window, and reads the status and the
// document's title, as a desktop's media keys and applets do.

#include "AppTestSupport.h"
#include "app/MainTextBox.h"
#include "app/MprisService.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace vd;
using namespace vdtest;

namespace {

const QString kService = QString::fromLatin1(app::MprisService::kServiceName);
const QString kPath = QString::fromLatin1(app::MprisService::kObjectPath);
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A client of the player on its own bus connection (a call to itself over the window's own
// connection would not go through the bus). It waits for replies while events run, so that the
// window in this process can answer, and records the player's property changes.
class PlayerClient : public QObject {
    Q_OBJECT
public:
    PlayerClient()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("mpris-test-client"))) {
        bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QDBusMessage)));
        // A round trip: the bus has the signal subscription once this call is answered.
        property(kRoot, QStringLiteral("Identity"));
    }
    ~PlayerClient() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-client"));
    }

    bool connected() const { return bus_.isConnected(); }

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = bus_.asyncCall(message, 20000);
        waitUntil([&] { return pending.isFinished(); }, 25000);
        return pending.reply();
    }
    // The property's value, with a{sv} values read as maps.
    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QStringLiteral("error: ") + reply.errorMessage();
        return plain(reply.arguments().constFirst().value<QDBusVariant>().variant());
    }
    QString status() { return property(kPlayer, QStringLiteral("PlaybackStatus")).toString(); }

    static QVariant plain(const QVariant& value) {
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value;
    }

    // The player's changed properties, one map per signal.
    std::vector<QVariantMap> changes;
    QStringList statusChanges() const {
        QStringList statuses;
        for (const QVariantMap& c : changes)
            if (c.contains(QStringLiteral("PlaybackStatus")))
                statuses << c.value(QStringLiteral("PlaybackStatus")).toString();
        return statuses;
    }

private slots:
    void propertiesChanged(const QDBusMessage& message) {
        const QVariantList args = message.arguments();
        if (args.size() < 2 || args[0].toString() != kPlayer)
            return;
        QVariantMap changed = qdbus_cast<QVariantMap>(args[1].value<QDBusArgument>());
        for (auto it = changed.begin(); it != changed.end(); ++it)
            it.value() = plain(it.value());
        changes.push_back(changed);
    }

private:
    QDBusConnection bus_;
};

TEST(Mpris, NamesThePlayerAndWhatItCanDo) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    PlayerClient client;
    ASSERT_TRUE(client.connected());
    struct Case {
        const QString& interface;
        const char* name;
        QVariant expected;
    };
    const Case cases[] = {
        {kRoot, "Identity", QStringLiteral("Varedida")},
        {kRoot, "DesktopEntry", QStringLiteral("org.varedida.Varedida")},
        {kRoot, "CanQuit", true},
        {kRoot, "CanRaise", true},
        {kRoot, "HasTrackList", false},
        {kRoot, "SupportedUriSchemes", QStringList()},
        {kRoot, "SupportedMimeTypes", QStringList()},
        {kPlayer, "PlaybackStatus", QStringLiteral("Stopped")},
        {kPlayer, "CanPlay", true},
        {kPlayer, "CanPause", true},
        {kPlayer, "CanControl", true},
        // Moving by sentences needs speech under way.
        {kPlayer, "CanGoNext", false},
        {kPlayer, "CanGoPrevious", false},
        {kPlayer, "CanSeek", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.property(c.interface, QString::fromLatin1(c.name)), c.expected);
    }
}

// Each step acts through the bus (or the window's own button) on speech long enough to last
// through all of them; the window's state, the voice's calls and the status reported follow.
TEST(Mpris, PlayPauseAndStopRunTheWindowsCommands) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("This sentence keeps the voice busy while the player is asked to "
                               "play, to pause and to stop. ");
    app.form->MainTxtBox()->setText(text);
    PlayerClient client;
    ASSERT_TRUE(client.connected());

    const auto bus = [&](const char* method) {
        return [&client, method] {
            const QDBusMessage reply = client.call(kPlayer, QString::fromLatin1(method));
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << reply.errorMessage().toStdString();
        };
    };
    const auto click = [&](const char* button) {
        return [&app, button] { app.form->button(QString::fromLatin1(button))->click(); };
    };
    const QString speak = QStringLiteral("Speak(11)"), purge = QStringLiteral("Speak(2)");
    const QString pause = QStringLiteral("Pause"), resume = QStringLiteral("Resume");
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList voiceCalls;
        QString status;
    };
    const Step steps[] = {
        {"Pause while stopped does nothing", bus("Pause"), {}, QStringLiteral("Stopped")},
        {"Play speaks the text box", bus("Play"), {speak}, QStringLiteral("Playing")},
        {"Play while playing does nothing", bus("Play"), {}, QStringLiteral("Playing")},
        {"Pause pauses", bus("Pause"), {pause}, QStringLiteral("Paused")},
        {"Pause while paused does nothing", bus("Pause"), {}, QStringLiteral("Paused")},
        {"Play resumes", bus("Play"), {resume}, QStringLiteral("Playing")},
        {"PlayPause pauses", bus("PlayPause"), {pause}, QStringLiteral("Paused")},
        {"the pause button resumes", click("pausebtn"), {resume}, QStringLiteral("Playing")},
        {"the pause button pauses next", click("pausebtn"), {pause}, QStringLiteral("Paused")},
        {"PlayPause resumes", bus("PlayPause"), {resume}, QStringLiteral("Playing")},
        {"Stop stops", bus("Stop"), {purge}, QStringLiteral("Stopped")},
        {"PlayPause while stopped speaks", bus("PlayPause"), {speak}, QStringLiteral("Playing")},
        {"the stop button stops", click("stopbtn"), {purge}, QStringLiteral("Stopped")},
    };
    QStringList statuses;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        app.voice->calls.clear();
        step.act();
        EXPECT_EQ(app.voice->calls, step.voiceCalls);
        EXPECT_EQ(client.status(), step.status);
        const bool speaking = step.status != QStringLiteral("Stopped");
        EXPECT_EQ(app.form->playback()->Speaking(), speaking);
        EXPECT_EQ(app.form->playback()->Paused(), step.status == QStringLiteral("Paused"));
        EXPECT_EQ(app.form->button(QStringLiteral("pausebtn"))->isEnabled(), speaking);
        EXPECT_EQ(app.form->button(QStringLiteral("stopbtn"))->isEnabled(), speaking);
        if (statuses.value(statuses.size() - 1, QStringLiteral("Stopped")) != step.status)
            statuses << step.status;
    }
    // Every change of the status was sent, once and in order.
    EXPECT_TRUE(waitUntil([&] { return client.statusChanges().size() >= statuses.size(); }, 10000));
    EXPECT_EQ(client.statusChanges(), statuses);
}

// Next and Previous stop and speak again from the next sentence, or from the one before the
// sentence being spoken; the spoken words are still highlighted where they are in the text box.
// Each sentence lasts seconds, far longer than a step takes.
TEST(Mpris, NextAndPreviousMoveBySentences) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    const QStringList firstWords = {QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                    QStringLiteral("Charlie"), QStringLiteral("Delta")};
    QString text;
    for (const QString& word : firstWords)
        text += word + QStringLiteral(" begins a sentence that goes on for a good while, word "
                                      "after word, so that it is still being read. ");
    app.form->MainTxtBox()->setText(text);
    PlayerClient client;
    ASSERT_TRUE(client.connected());
    QStringList selected;
    QObject::connect(app.voice, &vd::speech::platform::ISpeechVoice::Word, app.form.get(),
                     [&] { selected << app.form->MainTxtBox()->selectedText(); });

    ASSERT_EQ(client.call(kPlayer, QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(client.property(kPlayer, QStringLiteral("CanGoNext")), true);
    EXPECT_EQ(client.property(kPlayer, QStringLiteral("CanGoPrevious")), true);
    const QString speak = QStringLiteral("Speak(11)"), purge = QStringLiteral("Speak(2)");
    struct Step {
        const char* method;
        const char* spokenFrom; // null: nothing changes
    };
    const Step steps[] = {
        {"Next", "Bravo"},     {"Next", "Charlie"},   {"Previous", "Bravo"},
        {"Previous", "Alpha"}, {"Previous", "Alpha"}, {"Next", "Bravo"},
        {"Next", "Charlie"},   {"Next", "Delta"},     {"Next", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " to " + (step.spokenFrom ? step.spokenFrom : "-"));
        app.voice->calls.clear();
        const QString before = app.voice->lastSpokenText;
        selected.clear();
        EXPECT_EQ(client.call(kPlayer, QString::fromLatin1(step.method)).type(),
                  QDBusMessage::ReplyMessage);
        if (!step.spokenFrom) {
            EXPECT_EQ(app.voice->calls, QStringList());
            EXPECT_EQ(app.voice->lastSpokenText, before);
            continue;
        }
        const QString word = QString::fromLatin1(step.spokenFrom);
        EXPECT_EQ(app.voice->calls, (QStringList{purge, speak}));
        EXPECT_EQ(app.voice->lastSpokenText, text.mid(text.indexOf(word)));
        EXPECT_EQ(client.status(), QStringLiteral("Playing"));
        // The first word spoken is the sentence's, selected in the whole text.
        ASSERT_TRUE(waitUntil([&] { return !selected.isEmpty(); }, 10000));
        EXPECT_EQ(selected.first(), word);
        EXPECT_EQ(app.form->MainTxtBox()->selStart(), text.indexOf(word));
    }
    client.call(kPlayer, QStringLiteral("Stop"));

    // Markup cut at a sentence could be spoken wrong: with it, the speech does not move.
    app.form->MainTxtBox()->setText(QStringLiteral("<rate speed=\"-5\">") + text +
                                    QStringLiteral("</rate>"));
    client.call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(client.property(kPlayer, QStringLiteral("CanGoNext")), false);
    app.voice->calls.clear();
    client.call(kPlayer, QStringLiteral("Next"));
    client.call(kPlayer, QStringLiteral("Previous"));
    EXPECT_EQ(app.voice->calls, QStringList());
    client.call(kPlayer, QStringLiteral("Stop"));
}

// The end of the speech is a change of the status too.
TEST(Mpris, TheEndOfTheSpeechIsSentAsStopped) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app.form->MainTxtBox()->setText(QStringLiteral("Two words."));
    PlayerClient client;
    ASSERT_TRUE(client.connected());
    QSignalSpy ended(app.voice, &vd::speech::platform::ISpeechVoice::EndStream);
    client.call(kPlayer, QStringLiteral("Play"));
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(client.status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(waitUntil([&] { return client.statusChanges().size() >= 2; }, 10000));
    EXPECT_EQ(client.statusChanges(),
              (QStringList{QStringLiteral("Playing"), QStringLiteral("Stopped")}));
}

// The metadata name the document shown in the pane by its title, and change with it.
TEST(Mpris, MetadataFollowTheDocumentsTitle) {
    QTemporaryDir dir;
    const auto document = [&](const QString& name, const QString& title) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body>Text.</body></html>")
                    .arg(title)
                    .toUtf8());
        return path;
    };
    const QString first = document(QStringLiteral("first.html"), QStringLiteral("First title"));
    const QString second = document(QStringLiteral("second.html"), QStringLiteral("Second title"));
    StartedApp app({}, first);
    ASSERT_TRUE(app.loaded);
    PlayerClient client;
    ASSERT_TRUE(client.connected());

    const auto metadata = [&] {
        return client.property(kPlayer, QStringLiteral("Metadata")).toMap();
    };
    const auto title = [](const QVariantMap& m) {
        return m.value(QStringLiteral("xesam:title")).toString();
    };
    const auto trackId = [](const QVariantMap& m) {
        return m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    };
    ASSERT_TRUE(
        waitUntil([&] { return title(metadata()) == QStringLiteral("First title"); }, 20000))
        << title(metadata()).toStdString();
    const QString firstTrack = trackId(metadata());
    EXPECT_TRUE(firstTrack.startsWith(QLatin1Char('/'))) << firstTrack.toStdString();

    app.form->setStartDocument(second);
    const auto sent = [&] {
        for (const QVariantMap& c : client.changes)
            if (title(c.value(QStringLiteral("Metadata")).toMap()) ==
                QStringLiteral("Second title"))
                return c.value(QStringLiteral("Metadata")).toMap();
        return QVariantMap();
    };
    ASSERT_TRUE(waitUntil([&] { return !sent().isEmpty(); }, 20000));
    EXPECT_EQ(title(metadata()), QStringLiteral("Second title"));
    EXPECT_EQ(trackId(sent()), trackId(metadata()));
    EXPECT_NE(trackId(metadata()), firstTrack);
}

// Raise brings the minimised window back as the monitor's double-click does; Quit ends the
// program as the exit button does, and the program leaves the bus.
TEST(Mpris, RaiseShowsTheWindowAndQuitEndsTheProgram) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    PlayerClient client;
    ASSERT_TRUE(client.connected());
    app.form->min_Click();
    ASSERT_TRUE(app.form->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(client.call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(app.form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(app.form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(app.form->isVisible());

    QSignalSpy ended(app.form.get(), &app::Form1::ended);
    EXPECT_EQ(client.call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(app.form->isVisible());
    EXPECT_EQ(app.form->Voice(), nullptr);
    // The ended program leaves the bus.
    EXPECT_TRUE(waitUntil(
        [&] {
            return client
                       .call(kProperties, QStringLiteral("Get"),
                             {kRoot, QStringLiteral("Identity")})
                       .type() == QDBusMessage::ErrorMessage;
        },
        10000));
}

} // namespace

#include "MprisTest.moc"
