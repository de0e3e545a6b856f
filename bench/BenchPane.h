#pragma once

// The document pane alone, as the benchmarks of the pane show it: in a window of 1000 × 800,
// pop-up windows refused, shown and active, its home page loaded.

#include "common/PropertyStore.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

struct BenchPane {
    BenchPane() {
        window.resize(1000, 800);
        auto* layout = new QVBoxLayout(&window);
        pane = new vd::pane::WebBrowserEx;
        layout->addWidget(pane);
        vd::PropertyStore store;
        store.write(QStringLiteral("PopupWindowAllowed"), false, true);
        pane->ReadProperties(store, true);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        vd::waitUntil([&] { return !pane->LocationURL().isEmpty() && !pane->Busy(); }, 20000);
    }

    QWidget window;
    vd::pane::WebBrowserEx* pane = nullptr;
};
