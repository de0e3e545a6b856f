// Shared main for the test programs: a QApplication exists for the whole run, so tests can
// use real widgets, the clipboard and the event loop; the skin's controls are known to
// assistive technology, as in the program.
#include "skin/SkinAccessibility.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vd::skin::installSkinAccessibility();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
