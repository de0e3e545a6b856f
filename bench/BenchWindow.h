#pragma once

// The program's main window as the benchmarks start it: loaded, shown maximised and active, its
// pane gone home, then two seconds of rest so that start-up work does not fall into the figures.

#include "app/Form1.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>

inline bool showLoaded(vd::app::Form1& form) {
    if (!form.load())
        return false;
    form.showMaximized();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    vd::waitUntil([&] { return form.WB()->activated(); }, 30000);
    vd::waitUntil([] { return false; }, 2000);
    return true;
}
