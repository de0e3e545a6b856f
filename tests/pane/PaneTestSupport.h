#pragma once

// What the pane's tests on the real browser engine share: the engine's environment under
// Xvfb as root, and showing a window active without a window manager.

#include "common/WaitFor.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace vdtest {

// The browser engine as root under Xvfb needs these before the application starts (CTest sets
// them too; this covers running a test program by hand).
inline const bool kEngineEnvironment = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

// Shows and activates a window. Xvfb has no window manager, which may leave the window
// unfocused; Qt's own activation then stands in for the desktop's.
inline bool showActive(QWidget* w) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->activateWindow();
    if (QTest::qWaitForWindowActive(w, 1000))
        return true;
    QApplication::setActiveWindow(w);
    return vd::waitUntil([w] { return w->isActiveWindow(); }, 2000);
}

} // namespace vdtest
