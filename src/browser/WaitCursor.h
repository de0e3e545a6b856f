#pragma once

// The busy pointer for as long as the object lives: a long fill or expansion shows it, and
// it goes however the work ends.

#include <QGuiApplication>

namespace vd::browser {

struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace vd::browser
