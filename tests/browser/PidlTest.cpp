// Item identifier lists: the walking operations, the ones that make new lists, and what
// happens when the allocator refuses.

#include "BrowserTestSupport.h"
#include "browser/shell/ShellAllocator.h"

namespace vdtest {
namespace {

// Lists by shape, made fresh for each case.
enum class Shape { Null, Empty, One, Three, Malformed };

PidlPtr make(Shape s) {
    switch (s) {
    case Shape::Null:
        return nullptr;
    case Shape::Empty:
        return PidlPtr(PidlAlloc(2));
    case Shape::One:
        return entries({"a"});
    case Shape::Three:
        return entries({"a", "bb", "ccc"});
    case Shape::Malformed: {
        // An item whose count (1) cannot hold itself.
        Pidl p = PidlAlloc(6);
        p[0] = 1;
        return PidlPtr(p);
    }
    }
    return nullptr;
}

// Entry items are 2 count bytes, 1 kind byte and the name.
TEST(PidlWalk, SizesAndCountsByShape) {
    struct Case {
        Shape shape;
        quint16 itemSize;
        bool hasNext;
        quint16 count;
        quint32 total;
        bool desktop;
    } cases[] = {
        {Shape::Null, 0, false, 0, 0, false},      {Shape::Empty, 0, false, 0, 2, true},
        {Shape::One, 4, true, 1, 6, false},        {Shape::Three, 4, true, 3, 4 + 5 + 6 + 2, false},
        {Shape::Malformed, 1, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape));
        const PidlPtr list = make(c.shape);
        EXPECT_EQ(PidlItemSize(list.get()), c.itemSize);
        EXPECT_EQ(PidlNextItem(list.get()) != nullptr, c.hasNext);
        EXPECT_EQ(PidlItemCount(list.get()), c.count);
        EXPECT_EQ(PidlTotalSize(list.get()), c.total);
        EXPECT_EQ(PidlIsDesktop(list.get()), c.desktop);
    }
    // The second item of a three-item list is "bb".
    const PidlPtr three = make(Shape::Three);
    EXPECT_EQ(PidlPayload(PidlNextItem(three.get())), QByteArray("bb"));
}

TEST(PidlMake, CopyAndItemAt) {
    const PidlPtr three = make(Shape::Three);
    const PidlPtr copy(PidlCopy(three.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), three.get());
    EXPECT_EQ(bytesOf(copy.get()), bytesOf(three.get()));
    EXPECT_EQ(PidlCopy(nullptr), nullptr);

    struct Case {
        Shape shape;
        int n;
        QByteArray expected; // the one item's name; "" for an empty list; "null" for none
    } cases[] = {
        {Shape::Three, 1, "a"},     {Shape::Three, 2, "bb"},  {Shape::Three, 3, "ccc"},
        {Shape::Three, -1, "ccc"},  {Shape::Three, 9, "ccc"}, {Shape::Three, 0, "null"},
        {Shape::Three, -2, "null"}, {Shape::Empty, -1, ""},   {Shape::Empty, 1, ""},
        {Shape::One, -1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " n=" << c.n);
        const PidlPtr list = make(c.shape);
        const PidlPtr item(PidlItemAt(list.get(), c.n));
        if (c.expected == "null") {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(PidlIsDesktop(item.get()));
        } else {
            EXPECT_EQ(PidlItemCount(item.get()), 1);
            EXPECT_EQ(bytesOf(item.get()), bytesOf(entry(c.expected).get()));
        }
    }
}

TEST(PidlMake, ParentByShapeAndFlag) {
    struct Case {
        Shape shape;
        bool returnDesktop;
        QByteArray expected; // the items' bytes as made by entries(); "null" for none
    } cases[] = {
        {Shape::Three, false, bytesOf(entries({"a", "bb"}).get())},
        {Shape::One, false, bytesOf(make(Shape::Empty).get())},
        {Shape::One, true, bytesOf(make(Shape::Empty).get())},
        {Shape::Empty, false, "null"},
        {Shape::Empty, true, bytesOf(make(Shape::Empty).get())},
        {Shape::Null, true, bytesOf(make(Shape::Empty).get())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " desktop=" << c.returnDesktop);
        PidlPtr owned = make(c.shape);
        Pidl list = owned.get();
        const PidlPtr parent(PidlParent(list, c.returnDesktop, false));
        if (c.expected == "null")
            EXPECT_FALSE(parent);
        else
            EXPECT_EQ(bytesOf(parent.get()), c.expected);
        EXPECT_EQ(list, owned.get()); // not freed
    }
}

TEST(PidlMake, JoinByShape) {
    struct Case {
        Shape first, second;
        QByteArray expected;
    } cases[] = {
        {Shape::Empty, Shape::One, bytesOf(entries({"a"}).get())},
        {Shape::Null, Shape::One, bytesOf(entries({"a"}).get())},
        {Shape::One, Shape::Null, bytesOf(entries({"a"}).get())},
        {Shape::Null, Shape::Null, bytesOf(make(Shape::Empty).get())},
        {Shape::One, Shape::Three, bytesOf(entries({"a", "a", "bb", "ccc"}).get())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << "+" << int(c.second));
        PidlPtr a = make(c.first), b = make(c.second);
        Pidl pa = a.get(), pb = b.get();
        const PidlPtr joined(PidlJoin(pa, pb, false, false));
        EXPECT_EQ(bytesOf(joined.get()), c.expected);
    }
}

// Inputs flagged to be freed are freed (and their variables cleared) only when the result
// was made; a refused allocation leaves them as they were.
TEST(PidlMake, FreeingInputsOnlyWhenTheResultWasMade) {
    ShellAllocator& allocator = ShellMalloc();
    const qint64 before = allocator.liveBlocks();
    {
        Pidl a = PidlMakeItem(ItemKind::Entry, "a");
        Pidl b = PidlMakeItem(ItemKind::Entry, "b");
        Pidl joined = PidlJoin(a, b, true, false);
        EXPECT_EQ(a, nullptr);
        EXPECT_NE(b, nullptr);
        Pidl parent = PidlParent(joined, false, true);
        EXPECT_EQ(joined, nullptr);
        EXPECT_EQ(PidlItemCount(parent), 1);
        PidlFree(parent);
        EXPECT_EQ(parent, nullptr);
        PidlFree(parent); // a null variable is left alone
        PidlFree(b);
    }
    EXPECT_EQ(allocator.liveBlocks(), before);

    Pidl a = PidlMakeItem(ItemKind::Entry, "a");
    Pidl b = PidlMakeItem(ItemKind::Entry, "b");
    allocator.setRefusal([](std::size_t) { return true; });
    EXPECT_EQ(PidlAlloc(8), nullptr);
    EXPECT_EQ(PidlCopy(a), nullptr);
    EXPECT_EQ(PidlItemAt(a, -1), nullptr);
    EXPECT_EQ(PidlParent(a, true, true), nullptr);
    EXPECT_EQ(PidlJoin(a, b, true, true), nullptr);
    EXPECT_EQ(PidlMakeItem(ItemKind::Entry, "c"), nullptr);
    EXPECT_EQ(PidlFromPath("/tmp"), nullptr);
    allocator.setRefusal({});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PidlPayload(a), QByteArray("a"));
    PidlFree(a);
    PidlFree(b);
    EXPECT_EQ(allocator.liveBlocks(), before);
}

// Names keep their bytes, whatever they are; items that could lead elsewhere are refused.
TEST(PidlItems, NamesKeepTheirBytes) {
    const QByteArray names[] = {"caf\xe9", "new\nline", "-rf", QByteArray(255, 'x'), "\xff\xfe"};
    for (const QByteArray& name : names) {
        const PidlPtr item = entry(name);
        ASSERT_TRUE(item);
        EXPECT_EQ(PidlKind(item.get()), ItemKind::Entry);
        EXPECT_EQ(PidlPayload(item.get()), name);
        EXPECT_TRUE(isEntryName(name));
    }
    for (const QByteArray& bad : {QByteArray(""), QByteArray("."), QByteArray(".."),
                                  QByteArray("a/b"), QByteArray("a\0b", 3)})
        EXPECT_FALSE(isEntryName(bad)) << bad.toStdString();
    // A list with a name that would climb out of its folder has no path.
    PidlPtr root(PidlMakeItem(ItemKind::FileSystem));
    PidlPtr up = entry("..");
    Pidl r = root.release(), u = up.release();
    const PidlPtr climbing(PidlJoin(r, u, true, true));
    EXPECT_EQ(PidlToPath(climbing.get()), QByteArray());
}

TEST(PidlItems, PathsRoundTripWhateverTheirLength) {
    // Far beyond 260 characters, and with bytes that are not UTF-8.
    QByteArray path = "/tmp";
    for (int i = 0; i < 40; ++i)
        path += "/segment-" + QByteArray::number(i) + "-\xe9";
    const PidlPtr list(PidlFromPath(path));
    ASSERT_TRUE(list);
    EXPECT_EQ(PidlItemCount(list.get()), 42);
    EXPECT_EQ(PidlToPath(list.get()), path);
    EXPECT_EQ(PidlFromPath("relative/path"), nullptr);
    const PidlPtr root(PidlFromPath("/"));
    EXPECT_EQ(PidlToPath(root.get()), QByteArray("/"));
}

} // namespace
} // namespace vdtest
