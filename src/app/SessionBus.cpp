/*
 * Puts the main window on the session bus. publishOnSessionBus builds the media player service and
 * the service for later launches, both from closures over the window. Both are children of the
 * window and are deleted once it ends. registerOnSessionBus and unregisterFromSessionBus are the
 * pair that exports an object and takes a bus name, then gives both back.
 */
#include "app/SessionBus.h"

#include "app/AppLog.h"
#include "app/Form1.h"
#include "app/MprisService.h"
#include "app/SingleInstance.h"
#include "pane/WebBrowserEx.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace vd::app {

void publishOnSessionBus(Form1& form) {
    Form1* window = &form;
    // Each closure calls the window's own handlers, such as speakbtn_Click or stopbtn_Click, so a
    // bus command goes the same way as a click on that button.
    auto* mpris = new MprisService(
        {{[window] { return window->playback(); }, [window] { window->speakbtn_Click(); },
          [window] { window->pausebtn_Click(); }, [window] { window->stopbtn_Click(); },
          [window](int offset) { window->speakFrom(offset); },
          [window] { return window->mainText(); }},
         [window] { window->btn1_Click(); },
         [window] { window->monitorDoubleClicked(); },
         [window] { return window->WB()->LocationTitle(); }},
        window);
    // Playback state changes and title changes are forwarded so the service can report them on the
    // bus.
    QObject::connect(window->playback(), &speech::PlaybackController::stateChanged, mpris,
                     &MprisService::playbackChanged);
    QObject::connect(window->WB(), &pane::WebBrowserEx::TitleChange, mpris,
                     &MprisService::documentChanged);
    auto* instance = new InstanceService(
        [window](const QString& document) { window->openHandedDocument(document); },
        [window] { window->monitorDoubleClicked(); }, window);
    // Once the program ends, neither answers: a launch meanwhile starts a program of its own.
    QObject::connect(window, &Form1::ended, mpris, &QObject::deleteLater);
    QObject::connect(window, &Form1::ended, instance, &QObject::deleteLater);
}

bool registerOnSessionBus(QObject* object, const char* service, const char* path,
                          QDBusConnection::RegisterOptions options, const char* missing) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a connected bus nothing is attempted; the caller only gets false and the warning.
    if (!bus.isConnected()) {
        qCWarning(lcApp).nospace() << missing << ": no session bus: " << bus.lastError().message();
        return false;
    }
    // The object is exported before the name is taken, so a caller that finds the name also finds
    // the object.
    if (!bus.registerObject(QLatin1String(path), object, options)) {
        qCWarning(lcApp).nospace()
            << missing << ": " << path << " could not be registered: " << bus.lastError().message();
        return false;
    }
    // With DontQueueService, a held name fails at once instead of waiting in line. With
    // DontAllowReplacement, a later program cannot take the name away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QLatin1String(service),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // Both an invalid reply (a bus error) and any answer other than ServiceRegistered count as
    // failure.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCWarning(lcApp).nospace()
            << missing << ": the name " << service << " is held by another program or refused ("
            << reply.error().message() << ")";
        // The object exported above is withdrawn, so a failed registration leaves nothing on the
        // bus.
        bus.unregisterObject(QLatin1String(path));
        return false;
    }
    return true;
}

void unregisterFromSessionBus(const char* service, const char* path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Gives back in the reverse order of registerOnSessionBus: first the object, then the name.
    bus.unregisterObject(QLatin1String(path));
    bus.unregisterService(QLatin1String(service));
}

} // namespace vd::app
