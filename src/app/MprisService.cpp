/*
 * Exposes the speech player on the session bus as an MPRIS media player, so desktop media controls
 * can drive it. Two adaptors, both children of the service object, export the root interface
 * (name, raise, quit) and the player interface; the player's slots forward to the window's player
 * commands, and its properties read from the service. Registration happens in the constructor and
 * unregistration in the destructor, only if registering succeeded. The window calls
 * playbackChanged and documentChanged when the status or the text changes; each announces new
 * values with a PropertiesChanged signal.
 */
#include "app/MprisService.h"

#include "app/SessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace vd::app {

namespace {

// The interface named in the PropertiesChanged signals; it matches the player adaptor's D-Bus
// interface name, so clients apply the changes to that adaptor.
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// The media player itself: its name, and raising or quitting its window.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // Parented to the service, so QDBusConnection::ExportAdaptors exports it with the service
    // object.
    explicit MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Varedida"); }
    QString desktopEntry() const { return QStringLiteral("org.varedida.Varedida"); }
    // Documents are opened in the window, not through the media player.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() { service_->raise(); }
    void Quit() { service_->quit(); }

private:
    MprisService* service_;
};

// The player: the speech's commands and state. Its tracks are the sentences of the text being
// spoken; there is no position to seek to, and its rate and volume belong to the window's sliders.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ canMove)
    Q_PROPERTY(bool CanGoPrevious READ canMove)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(MprisService* service)
        : QDBusAbstractAdaptor(service), service_(service) {}

    QString playbackStatus() const { return service_->playbackStatus(); }
    // Rate, MinimumRate and MaximumRate all read this, and no property has a setter, so clients
    // see a fixed rate they cannot change.
    double rate() const { return 1.0; }
    double volume() const { return 1.0; }
    // Always zero, in keeping with CanSeek being false.
    qlonglong position() const { return 0; }
    QVariantMap metadata() const { return service_->metadata(); }
    // Read live on each query; the change signal for it goes out only in playbackChanged,
    // alongside a status change.
    bool canMove() const { return service_->player().canMove(); }
    bool yes() const { return true; }
    bool no() const { return false; }

public slots:
    void Play() { service_->player().play(); }
    void Pause() { service_->player().pause(); }
    void PlayPause() { service_->player().playPause(); }
    void Stop() { service_->player().stop(); }
    // The next and the previous sentence of the text being spoken.
    void Next() { service_->player().next(); }
    void Previous() { service_->player().previous(); }
    // CanSeek is false and no URI scheme is supported: these do nothing either.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    MprisService* service_;
};

} // namespace

// player_ is taken from window_.player, the copy moved into window_.
MprisService::MprisService(Window window, QObject* parent)
    : QObject(parent), window_(std::move(window)), player_(window_.player) {
    new MprisRoot(this);
    new MprisPlayer(this);
    // Starts as the current status, so a first playbackChanged with nothing changed sends no
    // signal.
    sentStatus_ = playbackStatus();
    // When this fails, propertiesChanged sends nothing and the destructor skips unregistering.
    registered_ = registerOnSessionBus(this, kServiceName, kObjectPath,
                                       QDBusConnection::ExportAdaptors, "no media player controls");
}

MprisService::~MprisService() {
    if (registered_)
        unregisterFromSessionBus(kServiceName, kObjectPath);
}

QString MprisService::playbackStatus() const {
    return PlayerCommands::statusName(player_.status());
}

QVariantMap MprisService::metadata() const {
    // The track id carries the document counter: after two documentChanged calls it ends in
    // /document/2. An empty title falls back to the program's name.
    const QString title = window_.title();
    return {{QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(
                 QStringLiteral("/org/varedida/Varedida/document/%1").arg(document_)))},
            {QStringLiteral("xesam:title"), title.isEmpty() ? QStringLiteral("Varedida") : title}};
}

void MprisService::playbackChanged() {
    const QString status = playbackStatus();
    // Repeated calls with the same status send nothing, so callers may call this on every player
    // event.
    if (status == sentStatus_)
        return;
    sentStatus_ = status;
    // Moving by sentences is possible only while something is spoken.
    const bool canMove = player_.canMove();
    propertiesChanged(kPlayerInterface, {{QStringLiteral("PlaybackStatus"), status},
                                         {QStringLiteral("CanGoNext"), canMove},
                                         {QStringLiteral("CanGoPrevious"), canMove}});
}

void MprisService::documentChanged() {
    // Bumping the counter gives each new text its own track id, even when the text or title equals
    // the last one.
    ++document_;
    propertiesChanged(kPlayerInterface, {{QStringLiteral("Metadata"), metadata()}});
}

void MprisService::propertiesChanged(const char* interface, const QVariantMap& changed) {
    if (!registered_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The signal's three arguments follow the Properties interface: the interface name, the
    // changed values, and an empty list of invalidated names.
    signal << QString::fromLatin1(interface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace vd::app

#include "MprisService.moc"
