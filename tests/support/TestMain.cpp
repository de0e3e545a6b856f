// Shared main for the test programs: a QApplication exists for the whole run, so tests can
// use real widgets, the clipboard and the event loop.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
