/*
 * startEnvironment only reads the environment it is given and returns what to add, without
 * touching the process. prepareStartEnvironment applies the result with qputenv.
 */
#include "app/StartEnvironment.h"

#include <QtGlobal>

namespace vd::app {

std::vector<EnvironmentSetting> startEnvironment(const QProcessEnvironment& environment) {
    std::vector<EnvironmentSetting> settings;
    const QString publishPages = QStringLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    // contains() is true even for a variable set to an empty value, so a user's empty setting is
    // left alone.
    if (!environment.contains(publishPages))
        settings.push_back({publishPages.toLatin1(), QByteArrayLiteral("1")});

    // Wayland counts as present when WAYLAND_DISPLAY is non-empty or the session type is
    // "wayland". An X server counts as present when DISPLAY is non-empty. When both are present
    // and QT_QPA_PLATFORM is unset, it becomes xcb.
    const bool wayland =
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    const bool xServer = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    if (wayland && xServer && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        settings.push_back({QByteArrayLiteral("QT_QPA_PLATFORM"), QByteArrayLiteral("xcb")});
    return settings;
}

void prepareStartEnvironment() {
    for (const EnvironmentSetting& setting :
         startEnvironment(QProcessEnvironment::systemEnvironment()))
        qputenv(setting.name.constData(), setting.value);
}

} // namespace vd::app
