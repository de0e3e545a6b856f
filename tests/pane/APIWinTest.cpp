// Window utilities: the browser-window search, class names, top ancestors, unique list items.
#include "pane/APIWin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vd::pane;

// A match under the first child wins over a direct child that comes later. The search therefore
// goes down each branch before moving to the next sibling.
TEST(APIWin, FindDescendantByClassTakesTheFirstInDepthFirstOrder) {
    // root ─┬─ a (QWidget) ── a1 (QLabel "deep")
    //       └─ b (QLabel "shallow")
    QWidget root;
    auto* a = new QWidget(&root);
    auto* deep = new QLabel(QStringLiteral("deep"), a);
    auto* shallow = new QLabel(QStringLiteral("shallow"), &root);
    auto* lonely = new QWidget(&root);

    struct Case {
        QWidget* parent;
        const char* className;
        QWidget* expected;
    };
    // A null parent or a parent without descendants yields nullptr. The parent itself is not a
    // candidate, so lonely, a QWidget, does not match "QWidget".
    const Case cases[] = {
        {&root, "QLabel", deep},         // the descendant of the first child comes first
        {a, "QLabel", deep},             //
        {&root, "QPushButton", nullptr}, // no match
        {lonely, "QWidget", nullptr},    // no descendants
        {&root, "qlabel", nullptr},      // exact, case-sensitive comparison
        {nullptr, "QLabel", nullptr},    //
    };
    for (const Case& c : cases)
        EXPECT_EQ(APIWin::FindDescendantByClass(c.parent, QLatin1String(c.className)), c.expected)
            << c.className;
    (void)shallow;
    // The tree holds no browser window, so the search returns nullptr.
    EXPECT_EQ(APIWin::FindBrowserWindow(&root), nullptr);
}

TEST(APIWin, ClassNamesAndTrimNull) {
    QLineEdit edit;
    // GetWindowClass gives the widget's class name, and an empty QString for nullptr.
    EXPECT_EQ(APIWin::GetWindowClass(&edit), QStringLiteral("QLineEdit"));
    EXPECT_EQ(APIWin::GetWindowClass(nullptr), QString());

    struct Case {
        QString text;
        QString expected;
    };
    // TrimNull keeps the text before the first null character. Text without any null character
    // yields an empty string, as does an empty input.
    const Case cases[] = {
        {QStringLiteral("abc") + QChar(0) + QStringLiteral("junk"), QStringLiteral("abc")},
        {QString(QChar(0)), QString()},
        {QStringLiteral("no terminator"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(APIWin::TrimNull(c.text), c.expected) << c.text.toStdString();
}

TEST(APIWin, TopAncestor) {
    QWidget top;
    auto* child = new QWidget(&top);
    auto* grandchild = new QPushButton(child);
    QWidget other;
    auto* ownedWindow = new QWidget(&top, Qt::Window); // a window of its own, owned by top
    auto* inOwned = new QLabel(ownedWindow);

    struct Case {
        QWidget* w;
        QWidget* expected;
    };
    // A widget with no parent, or one that is itself a window, yields nullptr. Otherwise the
    // result is the outermost ancestor below a window boundary, so inOwned stops at ownedWindow
    // and does not reach top.
    const Case cases[] = {
        {&top, nullptr},        {child, &top},          {grandchild, &top}, {&other, nullptr},
        {ownedWindow, nullptr}, {inOwned, ownedWindow}, {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(APIWin::GetTopAncestor(c.w), c.expected);
}

TEST(APIWin, AddUniqueItem) {
    struct Case {
        const char* name;
        QString text;
        int position;
        QStringList expected;
    };
    const QStringList start = {QStringLiteral("file:///a.html"), QStringLiteral("about:blank")};
    // Empty text, or text equal to an existing item ignoring letter case, leaves the list
    // unchanged. Otherwise the text is inserted at position, where -1 appends. Only whole-text
    // matches count, so "about:blank2" is added.
    const Case cases[] = {
        {"empty text", QString(), 0, start},
        {"same text", QStringLiteral("about:blank"), 0, start},
        {"other letter case", QStringLiteral("FILE:///A.HTML"), 0, start},
        {"new on top",
         QStringLiteral("file:///b.html"),
         0,
         {QStringLiteral("file:///b.html"), start[0], start[1]}},
        {"new appended",
         QStringLiteral("file:///b.html"),
         -1,
         {start[0], start[1], QStringLiteral("file:///b.html")}},
        {"new in the middle", QStringLiteral("x"), 1, {start[0], QStringLiteral("x"), start[1]}},
        {"a longer text is not a match",
         QStringLiteral("about:blank2"),
         -1,
         {start[0], start[1], QStringLiteral("about:blank2")}},
    };
    for (const Case& c : cases) {
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems(start);
        APIWin::AddUniqueItem(&combo, c.text, c.position);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        EXPECT_EQ(items, c.expected) << c.name;
    }
    // A null combo is accepted and changes nothing.
    APIWin::AddUniqueItem(nullptr, QStringLiteral("x"), 0); // no combo: nothing happens
}
