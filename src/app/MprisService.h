#pragma once

// The program as a media player on the session bus (MPRIS): desktop media keys and applets can
// play, pause and stop the speech, raise or quit the window, and see the playback status and the
// document's title.

#include "app/PlayerCommands.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace vd::app {

class MprisService : public QObject {
    Q_OBJECT
public:
    struct Window {
        PlayerCommands::Window player;
        std::function<void()> quit;
        std::function<void()> raise;
        // The title of the document shown in the pane (empty for none).
        std::function<QString()> title;
    };

    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.varedida";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // Registers on the session bus; a failure (no bus, the name taken) is logged and leaves the
    // service unregistered, the program running on without it.
    MprisService(Window window, QObject* parent = nullptr);
    ~MprisService() override;

    bool registered() const { return registered_; }

    PlayerCommands& player() { return player_; }
    const PlayerCommands& player() const { return player_; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    void quit() { window_.quit(); }
    void raise() { window_.raise(); }

public slots:
    // The playback state changed: the status goes out when it differs from the last one sent.
    void playbackChanged();
    // The document or its title changed: the metadata goes out.
    void documentChanged();

private:
    void propertiesChanged(const char* interface, const QVariantMap& changed);

    Window window_;
    PlayerCommands player_;
    QString sentStatus_;
    // Counts the documents, for the track id that tells one from the next.
    int document_ = 0;
    bool registered_ = false;
};

} // namespace vd::app
