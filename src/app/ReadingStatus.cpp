/*
 * Keeps a hidden one-pixel widget's accessible name, and the play and pause buttons' checked
 * state, in step with the playback controller. A factory installed once for the process gives this
 * class a notification role. Each state change sets the new name, then hides and shows the widget
 * so that screen readers announce it.
 */
#include "app/ReadingStatus.h"

#include "app/PlayerCommands.h"
#include "skin/PictureButton.h"
#include "speech/PlaybackController.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vd::app {

namespace {

// Matches this class by its meta-object name; every other class gets null and falls to the other
// factories.
QAccessibleInterface* statusFactory(const QString& className, QObject* object) {
    if (object && className == QLatin1String(ReadingStatus::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

ReadingStatus::ReadingStatus(QWidget* window, skin::PictureButton* play, skin::PictureButton* pause,
                             speech::PlaybackController* playback)
    : QWidget(window), play_(play), pause_(pause), playback_(playback) {
    // A function-local static, so the factory is installed once however many statuses are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("ReadingStatus"));
    // Mouse-transparent, unfocusable and one pixel at the corner, so it never takes input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    play_->setChecked(false);
    pause_->setChecked(false);
    connect(playback_, &speech::PlaybackController::stateChanged, this,
            &ReadingStatus::playbackChanged);
}

void ReadingStatus::playbackChanged() {
    // For example, paused speech checks pause, unchecks play and names the status "Paused".
    const PlayerCommands::Status status = PlayerCommands::statusOf(playback_);
    play_->setChecked(status == PlayerCommands::Status::Playing);
    pause_->setChecked(status == PlayerCommands::Status::Paused);
    const QString text = status == PlayerCommands::Status::Playing  ? tr("Reading")
                         : status == PlayerCommands::Status::Paused ? tr("Paused")
                                                                    : tr("Stopped");
    // An unchanged text would otherwise be announced again at each signal.
    if (text == accessibleName())
        return;
    // The new text first, while the status is there to be told of it (screen readers keep
    // names they have read); then shown anew, the notification is spoken as it appears.
    setAccessibleName(text);
    hide();
    show();
}

} // namespace vd::app
