// The namespace over real folders: enumeration with its flags, attributes, names, ordering,
// type names, the Desktop root, and folders that cannot be read.

#include "BrowserTestSupport.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellErrors.h"

#include <QFile>
#include <sys/wait.h>

namespace vdtest {
namespace {

// A folder with the kinds of entries a file browser meets.
class ShellFolderTest : public ::testing::Test {
protected:
    // Builds a fresh tree under the temporary directory for each test: folders with and without
    // subfolders, a hidden folder, a folder whose name is not UTF-8, files whose names order
    // differently by value and by bytes, names with a newline or a leading dash, a long name, and
    // four symbolic links. Each step is asserted, so a failed setup stops the test rather than
    // producing misleading counts.
    void SetUp() override {
        root = dir.path();
        ASSERT_TRUE(makeDir(root + "/Alpha"));
        ASSERT_TRUE(makeDir(root + "/Alpha/sub"));
        ASSERT_TRUE(makeDir(root + "/beta"));
        ASSERT_TRUE(makeDir(root + "/.hidden"));
        ASSERT_TRUE(makeDir(root + "/caf\xe9"));
        ASSERT_TRUE(makeFile(root + "/caf\xe9/inner.txt", "x"));
        ASSERT_TRUE(makeFile(root + "/file10.txt", "0123456789"));
        ASSERT_TRUE(makeFile(root + "/file9.txt", "012"));
        ASSERT_TRUE(makeFile(root + "/File1.txt", "0"));
        ASSERT_TRUE(makeFile(root + "/doc.pdf", "%PDF-1.4\n"));
        ASSERT_TRUE(makeFile(root + "/new\nline.txt"));
        ASSERT_TRUE(makeFile(root + "/-rf"));
        // The name is 251 'n' bytes plus ".txt", which makes 255 bytes.
        ASSERT_TRUE(makeFile(root + "/" + QByteArray(251, 'n') + ".txt"));
        ASSERT_TRUE(makeLink("Alpha", root + "/linkdir"));
        ASSERT_TRUE(makeLink("nowhere", root + "/dangling"));
        // loop1 and loop2 point at each other, so neither resolves to a real entry. Later tests
        // expect both to be listed among the files, and binding loop1 to fail with "Too many
        // levels of symbolic links".
        ASSERT_TRUE(makeLink("loop2", root + "/loop1"));
        ASSERT_TRUE(makeLink("loop1", root + "/loop2"));
        // rootList owns the absolute list for root, and folder is bound from the Desktop through
        // it. Every test below questions this folder, so the bind must report S_OK.
        rootList.reset(PidlFromPath(root));
        folder = BindFolder(DesktopFolder(), rootList.get());
        ASSERT_EQ(folder->bindResult(), S_OK);
    }
    TempDir dir;
    QByteArray root;
    PidlPtr rootList;
    ShellFolderPtr folder;
};

// Sorts a copy taken by value, so an enumeration can be compared with the expected names whatever
// order the folder returns them in.
QList<QByteArray> sorted(QList<QByteArray> l) {
    std::sort(l.begin(), l.end());
    return l;
}

TEST_F(ShellFolderTest, EnumerationFlagsChooseFoldersFilesAndHiddenItems) {
    // linkdir counts as a folder because it resolves to Alpha. dangling, loop1 and loop2 resolve
    // to nothing and so are listed with the files. .hidden appears only when SHCONTF_INCLUDEHIDDEN
    // is added.
    const QList<QByteArray> folders = {"Alpha", "beta", "caf\xe9", "linkdir"};
    const QList<QByteArray> files = {"-rf",       QByteArray(251, 'n') + ".txt",
                                     "File1.txt", "dangling",
                                     "doc.pdf",   "file10.txt",
                                     "file9.txt", "loop1",
                                     "loop2",     "new\nline.txt"};
    struct Case {
        quint32 flags;
        QList<QByteArray> expected;
    } cases[] = {
        {SHCONTF_FOLDERS, folders},
        {SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, folders + QList<QByteArray>{".hidden"}},
        {SHCONTF_NONFOLDERS, files},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, folders + files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // r starts as E_FAIL, so the S_OK check below proves that enumerate wrote a result rather
        // than leaving the initial value.
        HResult r = E_FAIL;
        EXPECT_EQ(sorted(enumerate(folder, c.flags, &r)), sorted(c.expected));
        EXPECT_EQ(r, S_OK);
    }
}

TEST_F(ShellFolderTest, AttributesOfEachKindOfEntry) {
    const quint32 all =
        SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_LINK | SFGAO_SHARE;
    struct Case {
        QByteArray name;
        quint32 expected;
    } cases[] = {
        {"Alpha", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER},
        {"beta", SFGAO_FOLDER | SFGAO_FILESYSTEM},
        {"linkdir", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_LINK},
        {"file9.txt", SFGAO_FILESYSTEM},
        {"dangling", SFGAO_FILESYSTEM | SFGAO_LINK},
        {"loop1", SFGAO_FILESYSTEM | SFGAO_LINK},
        {"caf\xe9", SFGAO_FOLDER | SFGAO_FILESYSTEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Every attribute in all is requested, and the folder keeps only those that hold. For
        // example, linkdir gains SFGAO_HASSUBFOLDER through Alpha/sub, while beta and caf\xe9 do
        // not, since caf\xe9 contains only a file.
        quint32 attributes = all;
        EXPECT_EQ(folder->GetAttributesOf(entry(c.name).get(), attributes), S_OK);
        EXPECT_EQ(attributes, c.expected);
    }
    // Only what is asked comes back.
    quint32 asked = SFGAO_LINK;
    folder->GetAttributesOf(entry("linkdir").get(), asked);
    EXPECT_EQ(asked, SFGAO_LINK);
    // An item that has gone is a failure, not a guess.
    quint32 gone = all;
    // For an entry that does not exist, the call returns the errno-derived failure and zeroes the
    // attribute mask instead of leaving what was asked.
    EXPECT_EQ(folder->GetAttributesOf(entry("missing").get(), gone), hresultFromErrno(ENOENT));
    EXPECT_EQ(gone, 0u);
}

// A folder of 100,000 files and no subfolder is listed whole, and asking whether it has
// subfolders looks at only a part of it and says yes (its expansion then tells).
TEST_F(ShellFolderTest, AHundredThousandFiles) {
    const QByteArray big = root + "/big";
    ASSERT_TRUE(makeDir(big));
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(makeFile(big + "/f" + QByteArray::number(i)));
    // big holds only files, yet SFGAO_HASSUBFOLDER is expected to come back set, because only part
    // of the folder is examined; enumeration below gives the exact answer.
    quint32 attributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER;
    EXPECT_EQ(folder->GetAttributesOf(entry("big").get(), attributes), S_OK);
    EXPECT_EQ(attributes, SFGAO_HASSUBFOLDER | SFGAO_FOLDER);
    const ShellFolderPtr bigFolder = BindFolder(folder, entry("big").get());
    // A full listing returns all 100,000 file names, and asking for folders returns none.
    EXPECT_EQ(enumerate(bigFolder, SHCONTF_NONFOLDERS).size(), 100000);
    EXPECT_TRUE(enumerate(bigFolder, SHCONTF_FOLDERS).isEmpty());
}

TEST_F(ShellFolderTest, NamesThatAreNotUtf8LeadToTheirOwnFiles) {
    const PidlPtr rel = entry("caf\xe9");
    QString name;
    // The display name shows the byte that is not valid UTF-8 as U+FFFD, while the item keeps the
    // raw byte; the path and the bind below depend on that raw byte.
    EXPECT_EQ(folder->GetDisplayNameOf(rel.get(), SHGDN_INFOLDER, name), S_OK);
    EXPECT_EQ(name, QStringLiteral("caf\uFFFD"));
    Pidl base = rootList.get(), r = rel.get();
    const PidlPtr fq(PidlJoin(base, r, false, false));
    EXPECT_EQ(PidlToPath(fq.get()), root + "/caf\xe9");
    const ShellFolderPtr inner = BindFolder(DesktopFolder(), fq.get());
    ASSERT_EQ(inner->bindResult(), S_OK);
    EXPECT_EQ(enumerate(inner, SHCONTF_NONFOLDERS), QList<QByteArray>{"inner.txt"});
    // A file whose name differs only in bytes that show alike is not confused with it.
    ASSERT_TRUE(makeDir(root + "/caf\xef\xbf\xbd"));
    // This folder displays the same as caf\xe9 but is empty, so binding by its own bytes must not
    // reach caf\xe9's inner.txt.
    const ShellFolderPtr lookalike = BindFolder(folder, entry("caf\xef\xbf\xbd").get());
    EXPECT_TRUE(enumerate(lookalike, SHCONTF_NONFOLDERS).isEmpty());
}

TEST_F(ShellFolderTest, NamesSortNaturallyFoldersFirst) {
    struct Case {
        QByteArray a, b;
        int column;
        int sign;
    } cases[] = {
        {"file9.txt", "file10.txt", 0, -1}, // numbers by value
        {"File1.txt", "file9.txt", 0, -1},  // case does not matter
        {"beta", "File1.txt", 0, -1},       // folders before files
        {"Alpha", "beta", 0, -1},
        {"linkdir", "-rf", 0, -1}, // a link to a folder is a folder
        {"file9.txt", "file9.txt", 0, 0},
        {"file9.txt", "file10.txt", 1, -1}, // 3 bytes before 10
        {"File1.txt", "file9.txt", 1, -1},
        {"beta", "File1.txt", 1, -1},    // folders still first
        {"doc.pdf", "file9.txt", 2, -1}, // "PDF document" before "plain text document"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.toStdString() << " " << c.b.toStdString() << " column " << c.column);
        // A successful compare returns a non-negative HResult whose signed low word gives the
        // order. Column 0 compares names naturally, column 1 compares sizes (file9.txt's 3 bytes
        // before file10.txt's 10), and column 2 compares type names. Each case is also run with
        // the items swapped, which must flip the sign; equal names give 0.
        const HResult r = folder->CompareIDs(c.column, entry(c.a).get(), entry(c.b).get());
        ASSERT_GE(r, 0);
        const int sign = SignedLowWord(r);
        EXPECT_EQ(sign < 0 ? -1 : (sign > 0 ? 1 : 0), c.sign);
        const int reverse =
            SignedLowWord(folder->CompareIDs(c.column, entry(c.b).get(), entry(c.a).get()));
        EXPECT_EQ(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -c.sign);
    }
    // Comparing against a null item yields a negative, failing HResult rather than an ordering.
    EXPECT_LT(folder->CompareIDs(0, entry("a").get(), nullptr), 0);
}

TEST_F(ShellFolderTest, TypeNamesComeFromTheMimeDatabase) {
    // Joins a freshly made entry onto the fixture's list. Only the entry is flagged to be freed,
    // so rootList stays owned by the fixture while fq takes the joined copy.
    const auto typeOf = [&](const QByteArray& name) {
        Pidl base = rootList.get();
        Pidl rel = PidlMakeItem(ItemKind::Entry, name);
        const PidlPtr fq(PidlJoin(base, rel, false, true));
        return ItemTypeName(fq.get());
    };
    EXPECT_EQ(typeOf("doc.pdf"), QStringLiteral("PDF document"));
    EXPECT_EQ(typeOf("file9.txt"), QStringLiteral("plain text document"));
    EXPECT_EQ(typeOf("Alpha"), QStringLiteral("folder"));
    // A file that does not exist gets an empty type name rather than a guessed one.
    EXPECT_TRUE(typeOf("missing").isEmpty());
}

// Icons are loaded once per name: many items of one kind share one index.
TEST_F(ShellFolderTest, IconIndexesAreSharedByKind) {
    ASSERT_TRUE(makeFile(root + "/other.pdf", "%PDF-1.4\n"));
    FileIconInit(true);
    const auto indexOf = [&](const QByteArray& name, quint32 flags) {
        Pidl base = rootList.get();
        Pidl rel = PidlMakeItem(ItemKind::Entry, name);
        const PidlPtr fq(PidlJoin(base, rel, false, true));
        return ItemIconIndex(fq.get(), flags);
    };
    const int pdf = indexOf("doc.pdf", SHGFI_SMALLICON);
    // The count is taken after the first PDF icon has been loaded, so an unchanged count after
    // other.pdf shows that icons are loaded once per kind, not once per file.
    const int before = SystemImageList(SHGFI_SMALLICON)->count();
    EXPECT_EQ(indexOf("other.pdf", SHGFI_SMALLICON), pdf);
    EXPECT_EQ(SystemImageList(SHGFI_SMALLICON)->count(), before);
    EXPECT_EQ(indexOf("Alpha", SHGFI_SMALLICON), indexOf("beta", SHGFI_SMALLICON));
    EXPECT_NE(indexOf("Alpha", SHGFI_SMALLICON), pdf);
    // The open and closed icons of one folder occupy different indexes.
    EXPECT_NE(indexOf("Alpha", SHGFI_SMALLICON | SHGFI_OPENICON),
              indexOf("Alpha", SHGFI_SMALLICON));
    // The small and the large list share their indexes.
    EXPECT_EQ(SystemImageList(SHGFI_SMALLICON)->count(), SystemImageList(0)->count());
    EXPECT_FALSE(SystemImageList(0)->icon(pdf).isNull());
    // The small list holds 16-pixel icons and the large list 32-pixel icons, under the same
    // indexes.
    EXPECT_EQ(SystemImageList(SHGFI_SMALLICON)->iconSize(), 16);
    EXPECT_EQ(SystemImageList(0)->iconSize(), 32);
}

TEST_F(ShellFolderTest, FoldersThatCannotBeBoundSayWhyAndListNothing) {
    struct Case {
        QByteArray name;
        QString message;
    } cases[] = {
        {"vanished", QStringLiteral("Error: &H80070002, No such file or directory")},
        {"file9.txt", QStringLiteral("Error: &H8007010B, Not a directory")},
        {"loop1", QStringLiteral("Error: &H80070781, Too many levels of symbolic links")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        MessageRecorder boxes;
        // Binding returns a folder even when the target is missing, is not a directory or is a
        // link loop. The failure surfaces on enumeration as an empty list, a failing HResult, and
        // exactly one warning box whose text comes from resultMessage.
        const ShellFolderPtr bound = BindFolder(folder, entry(c.name).get());
        ASSERT_TRUE(bound);
        EXPECT_FALSE(bound->isDesktop());
        HResult r = S_OK;
        EXPECT_TRUE(enumerate(bound, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &r).isEmpty());
        EXPECT_FALSE(CheckHResult(r));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(boxes.boxes[0].kind, vd::MessageBoxRequest::Kind::Warning);
    }
    // A folder that goes after it was bound says so when it is read.
    ASSERT_TRUE(makeDir(root + "/brief"));
    const ShellFolderPtr brief = BindFolder(folder, entry("brief").get());
    // The folder is removed after the bind succeeds, so the ENOENT result must come from reading
    // it.
    ASSERT_EQ(::rmdir((root + "/brief").constData()), 0);
    HResult r = S_OK;
    enumerate(brief, SHCONTF_FOLDERS, &r);
    EXPECT_EQ(r, hresultFromErrno(ENOENT));
}

// Runs `check` as an unprivileged user in a child process (root reads every folder).
bool ranAsNobody(const std::function<bool()>& check) {
    // When run as root, the child switches group before user, because after setuid it could no
    // longer change its group, and exits with 2 if either call fails. Otherwise it exits with 0 or
    // 1 according to check.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal counts as failure, as do exit codes 1 and 2.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ShellFolderTest, AnUnreadableFolderIsAFailureNotTheDesktop) {
    ASSERT_TRUE(makeDir(root + "/locked"));
    ASSERT_TRUE(makeDir(root + "/locked/inside"));
    ::chmod(root.constData(), 0755);
    ::chmod((root + "/locked").constData(), 0);
    const QByteArray lockedPath = root + "/locked";
    // root is left at mode 0755 so the unprivileged child can reach locked, which has mode 0.
    // Reading locked must give an access failure with its message and no names, never a fallback
    // to the Desktop's contents.
    EXPECT_TRUE(ranAsNobody([&] {
        const PidlPtr fq(PidlFromPath(lockedPath));
        const ShellFolderPtr locked = BindFolder(DesktopFolder(), fq.get());
        HResult r = S_OK;
        const QList<QByteArray> names = enumerate(locked, SHCONTF_FOLDERS, &r);
        // This is the code whose message reads "Permission denied", the same code that
        // hresultFromErrno(EACCES) gives in the ShellErrors test.
        return r == qint32(0x80070005) && names.isEmpty() &&
               resultMessage(r) == QStringLiteral("Error: &H80070005, Permission denied");
    }));
    ::chmod((root + "/locked").constData(), 0755);
}

TEST(ShellErrors, MessagesAreOneLineWithTheCodeInHex) {
    struct Case {
        HResult code;
        QString message;
    } cases[] = {
        {E_FAIL, QStringLiteral("Error: &H80004005, Unspecified error")},
        {hresultFromErrno(EACCES), QStringLiteral("Error: &H80070005, Permission denied")},
        {hresultFromErrno(ENAMETOOLONG), QStringLiteral("Error: &H800700CE, File name too long")},
        {hresultFromErrno(EOVERFLOW),
         QStringLiteral("Error: &HA007004B, Value too large for defined data type")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resultMessage(c.code), c.message);
        // Each message must stay on one line, whatever text the error carries.
        EXPECT_FALSE(resultMessage(c.code).contains(QLatin1Char('\n')));
    }
    MessageRecorder boxes;
    // S_OK and S_FALSE both pass without a message box; E_FAIL fails and records exactly one box.
    EXPECT_TRUE(CheckHResult(S_OK));
    EXPECT_TRUE(CheckHResult(S_FALSE));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(CheckHResult(E_FAIL));
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(DesktopRoot, HomeDesktopEntriesFileSystemThenVolumesInThatOrder) {
    // A private home whose desktop folder is created here, so the Desktop root's listing depends
    // only on what this test puts in it.
    PrivateHome home;
    const QByteArray desktop = home.makeDesktop();
    ASSERT_TRUE(makeDir(desktop + "/Projects"));
    ASSERT_TRUE(makeFile(desktop + "/notes.txt"));
    ASSERT_TRUE(makeDir(desktop + "/.secret"));
    const ShellFolderPtr root = DesktopFolder();
    QList<QByteArray> folders = enumerate(root, SHCONTF_FOLDERS);
    // Home (kind 2), the desktop's folder, File System (kind 3), then volumes (kind 4).
    ASSERT_GE(folders.size(), 3);
    // enumerate shows special items as "<kind>". The expected order is Home, the desktop's own
    // folders, File System, and then any number of volumes.
    EXPECT_EQ(folders.mid(0, 3), (QList<QByteArray>{"<2>", "Projects", "<3>"}));
    for (const QByteArray& rest : folders.mid(3))
        EXPECT_EQ(rest, QByteArray("<4>"));
    EXPECT_EQ(enumerate(root, SHCONTF_NONFOLDERS), QList<QByteArray>{"notes.txt"});
    EXPECT_TRUE(enumerate(root, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN).contains(".secret"));

    struct Case {
        ItemKind kind;
        QByteArray payload;
        QString name;
        QByteArray path;
    } cases[] = {
        {ItemKind::Home, {}, QStringLiteral("Home"), home.home},
        {ItemKind::FileSystem, {}, QStringLiteral("File System"), "/"},
        {ItemKind::Entry, "Projects", QStringLiteral("Projects"), desktop + "/Projects"},
    };
    for (const Case& c : cases) {
        // Each item is built directly and checked three ways: its display name, its path, and the
        // path of the folder bound from it. An Entry resolves under the desktop folder.
        const PidlPtr item(PidlMakeItem(c.kind, c.payload));
        QString name;
        EXPECT_EQ(root->GetDisplayNameOf(item.get(), SHGDN_INFOLDER, name), S_OK);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(PidlToPath(item.get()), c.path);
        EXPECT_EQ(BindFolder(root, item.get())->path(), c.path);
    }
    // A list holding only its 2-byte terminator is the Desktop itself, and its path is the desktop
    // folder.
    const PidlPtr desktopList(PidlAlloc(2));
    EXPECT_EQ(PidlToPath(desktopList.get()), desktop);

    // Without a desktop folder the Desktop shows Home and the file system only.
    ASSERT_EQ(::rmdir((desktop + "/Projects").constData()), 0);
    ASSERT_EQ(::rmdir((desktop + "/.secret").constData()), 0);
    ASSERT_EQ(::unlink((desktop + "/notes.txt").constData()), 0);
    // The contents are removed first because rmdir only removes an empty directory. After that the
    // listing must start with Home followed directly by File System.
    ASSERT_EQ(::rmdir(desktop.constData()), 0);
    folders = enumerate(root, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_EQ(folders.mid(0, 2), (QList<QByteArray>{"<2>", "<3>"}));
}

TEST(DesktopRoot, VolumesAUserWouldRecognise) {
    struct Case {
        QByteArray type, mount, device;
        bool shown;
    } cases[] = {
        {"ext4", "/media/usb", "/dev/sdb1", true},
        {"vfat", "/run/media/ann/STICK", "/dev/sdc1", true},
        {"ext4", "/data", "/dev/sda3", true},
        {"nfs4", "/net/share", "server:/export", true},
        {"ext4", "/", "/dev/sda1", false},
        {"vfat", "/boot/efi", "/dev/sda2", false},
        {"proc", "/proc", "proc", false},
        {"tmpfs", "/run/user/1000", "tmpfs", false},
        {"overlay", "/var/lib/docker/overlay2/x/merged", "overlay", false},
        {"squashfs", "/snap/core/123", "/dev/loop3", false},
        {"ext4", "/run/something", "/dev/sda4", false},
    };
    // The table expects removable media, a separate data mount and a network share to be shown. It
    // expects the root, the EFI partition, virtual filesystems, container layers, loop-mounted
    // snaps and other mounts under /run outside its media tree to be hidden.
    for (const Case& c : cases)
        EXPECT_EQ(isUserVolume(c.type, c.mount, c.device), c.shown) << c.mount.toStdString();
}

} // namespace
} // namespace vdtest
