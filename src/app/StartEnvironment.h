#pragma once

// What the process sets in its own environment before the toolkit and the browser engine start.

#include <QByteArray>
#include <QProcessEnvironment>
#include <vector>

namespace vd::app {

struct EnvironmentSetting {
    QByteArray name;
    QByteArray value;
    bool operator==(const EnvironmentSetting&) const = default;
};

// The settings the program adds to the environment it was started with; a variable the user
// set is never changed.
// - The browser engine publishes the pages it shows to screen readers only when told so before
//   it starts; without it the document pane is an empty frame to them.
// - In a Wayland session that also offers an X server (XWayland), the windows go through X: a
//   Wayland compositor lets no client keep a window above the others, and the monitor window
//   must stay on top of the main window.
std::vector<EnvironmentSetting> startEnvironment(const QProcessEnvironment& environment);

// Applies startEnvironment() to this process. Call at the start of main, before the toolkit.
void prepareStartEnvironment();

} // namespace vd::app
