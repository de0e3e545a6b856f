#pragma once

// What the main window offers on the session bus: its media player controls and the service
// that takes later launches' documents. It is given the window they act on.

#include <QDBusConnection>

class QObject;

namespace vd::app {

class Form1;

// Registers both for the loaded window, for its life; a registration that fails is logged and
// the program runs on without it.
void publishOnSessionBus(Form1& form);

// Exports `object` at `path` on the session bus and takes the name `service`, neither queueing
// behind nor replacing a program that holds it. False when there is no bus or the name is held,
// with a warning that says what the program goes without (`missing`).
bool registerOnSessionBus(QObject* object, const char* service, const char* path,
                          QDBusConnection::RegisterOptions options, const char* missing);
// Gives back what registerOnSessionBus() took.
void unregisterFromSessionBus(const char* service, const char* path);

} // namespace vd::app
