/*
 * Implements both sides of the one-program rule over the session bus. InstanceService exports its
 * Open and Activate slots under a fixed name and forwards each call to the closure it was given.
 * handOverToRunningInstance is what a later launch uses to reach that service. Before that,
 * handedDocument makes a relative argument absolute, because the running program resolves paths
 * against its own working directory.
 */
#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "app/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QUrl>

namespace vd::app {

InstanceService::InstanceService(std::function<void(const QString&)> open,
                                 std::function<void()> activate, QObject* parent)
    : QObject(parent), open_(std::move(open)), activate_(std::move(activate)) {
    // Without the name (another program, one started with --new-window beside it, holds it),
    // later launches go to that program.
    registered_ = registerOnSessionBus(this, kServiceName, kObjectPath,
                                       QDBusConnection::ExportScriptableSlots,
                                       "later launches do not come to this program");
}

InstanceService::~InstanceService() {
    // Unregisters only after a successful registration, so nothing is given back that this object
    // never took.
    if (registered_)
        unregisterFromSessionBus(kServiceName, kObjectPath);
}

void InstanceService::Open(const QString& document) {
    qCDebug(lcApp) << "a later launch hands over" << document;
    open_(document);
}

void InstanceService::Activate() {
    qCDebug(lcApp) << "a later launch asks for the window";
    activate_();
}

QString handedDocument(const QString& argument, const QString& workingDirectory) {
    if (QUrl(argument).isLocalFile())
        return argument;
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument));
}

bool handOverToRunningInstance(const QString& document, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The interface name equals the service name, matching the class's D-Bus interface info. An
    // empty document calls Activate with no argument.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(InstanceService::kServiceName), QLatin1String(InstanceService::kObjectPath),
        QLatin1String(InstanceService::kServiceName),
        document.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!document.isEmpty())
        call << document;
    // Nothing is started for the name: without a running program the call fails at once.
    call.setAutoStartService(false);
    // The call blocks for at most timeoutMs. A timeout or a bus error comes back as a message that
    // is not a ReplyMessage.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCDebug(lcApp) << "no running program took the launch:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace vd::app
