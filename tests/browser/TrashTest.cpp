// The wastebasket: items go where the desktop's trash tools find them (a real client, trash-cli,
// reads them back), with their original paths exact; a wastebasket that cannot be made or
// written, or a mount point, moves nothing and says why.

#include "browser/shell/Trash.h"
#include "BrowserTestSupport.h"
#include "browser/shell/ShellErrors.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vd::browser::shell;

namespace vdtest {
namespace {

bool exists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The file's bytes (its name taken as bytes: it need not be text).
QByteArray read(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// What trash-cli lists: a line per item, its deletion time and its original path.
QByteArray trashList() {
    QProcess p;
    p.start(QStringLiteral("trash-list"), {});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

class TrashTest : public ::testing::Test {
protected:
    PrivateHome home;
};

TEST_F(TrashTest, ItemsGoWhereTrashToolsListThemWithTheirPathsExact) {
    // No data folder at all yet: the wastebasket is made where it belongs.
    ASSERT_EQ(::rmdir((home.home + "/.local/share").constData()), 0);
    const QByteArray names[] = {"plain.txt", "100%41.txt", "new\nline.txt", "twice.txt"};
    for (const QByteArray& name : names)
        ASSERT_TRUE(makeFile(home.home + "/" + name, name));
    for (const QByteArray& name : names)
        EXPECT_EQ(moveToTrash(home.home + "/" + name), S_OK) << name.constData();
    ASSERT_TRUE(makeFile(home.home + "/twice.txt", "again"));
    EXPECT_EQ(moveToTrash(home.home + "/twice.txt"), S_OK);

    const QByteArray trash = home.home + "/.local/share/Trash";
    EXPECT_EQ(homeTrashPath(), trash);
    for (const QByteArray& name : names) {
        EXPECT_FALSE(exists(home.home + "/" + name));
        EXPECT_EQ(read(trash + "/files/" + name), name);
    }
    EXPECT_EQ(read(trash + "/files/twice.txt.2"), "again");
    EXPECT_TRUE(read(trash + "/info/100%41.txt.trashinfo")
                    .contains("Path=" + home.home.toPercentEncoding("/") + "/100%2541.txt\n"));

    const QByteArray listed = trashList();
    for (const QByteArray& name : names)
        EXPECT_TRUE(listed.contains(" " + home.home + "/" + name + "\n"))
            << name.constData() << " not in " << listed.constData();
    EXPECT_EQ(listed.count(" " + home.home + "/twice.txt\n"), 2);
}

TEST_F(TrashTest, ANameThatIsNotTextKeepsItsBytes) {
    ASSERT_TRUE(makeFile(home.home + "/caf\xe9.txt", "x"));
    EXPECT_EQ(moveToTrash(home.home + "/caf\xe9.txt"), S_OK);
    const QByteArray trash = home.home + "/.local/share/Trash";
    EXPECT_TRUE(exists(trash + "/files/caf\xe9.txt"));
    const QByteArray info = read(trash + "/info/caf\xe9.txt.trashinfo");
    EXPECT_TRUE(info.contains("/caf%E9.txt\n")) << info.constData();
}

TEST_F(TrashTest, AWastebasketThatCannotBeMadeOrWrittenMovesNothing) {
    const QByteArray trash = home.home + "/.local/share/Trash";
    ASSERT_TRUE(makeFile(home.home + "/keep.txt", "kept"));
    // A file where its folders belong (a permission denies nothing to root, a file does).
    const QByteArray blockers[] = {home.home + "/.local/share", trash, trash + "/info"};
    for (const QByteArray& blocker : blockers) {
        SCOPED_TRACE(blocker.constData());
        ASSERT_EQ(::system(("rm -rf '" + home.home + "/.local'").constData()), 0);
        ASSERT_EQ(::mkdir((home.home + "/.local").constData(), 0700), 0);
        if (blocker != home.home + "/.local/share") {
            ASSERT_EQ(::mkdir((home.home + "/.local/share").constData(), 0700), 0);
        }
        if (blocker == trash + "/info") {
            ASSERT_EQ(::mkdir(trash.constData(), 0700), 0);
        }
        ASSERT_TRUE(makeFile(blocker, "in the way"));
        EXPECT_EQ(moveToTrash(home.home + "/keep.txt"), kTrashNotWritable);
        EXPECT_EQ(read(home.home + "/keep.txt"), "kept");
        // Nothing went anywhere else (the current folder included).
        EXPECT_FALSE(exists("files/keep.txt"));
        EXPECT_FALSE(exists(home.home + "/files"));
    }
    EXPECT_TRUE(resultMessage(kTrashNotWritable).contains(QStringLiteral("cannot be made")));
}

TEST_F(TrashTest, AMountPointIsRefusedAndALinkGoesAsTheLink) {
    // /proc is where a volume is mounted.
    EXPECT_EQ(moveToTrash("/proc"), kMountPoint);
    EXPECT_TRUE(resultMessage(kMountPoint).contains(QStringLiteral("mounted")));
    // A link to a folder on another volume is the link's own item, on the home volume.
    ASSERT_EQ(::symlink("/proc/self", (home.home + "/elsewhere").constData()), 0);
    EXPECT_EQ(moveToTrash(home.home + "/elsewhere"), S_OK);
    EXPECT_FALSE(exists(home.home + "/elsewhere"));
    char target[64] = {};
    const QByteArray moved = home.home + "/.local/share/Trash/files/elsewhere";
    ASSERT_GT(::readlink(moved.constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/proc/self");
}

TEST_F(TrashTest, AnItemOnAnotherVolumeGoesToThatVolumesWastebasket) {
    struct stat shm, homeStat;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(home.home.constData(), &homeStat) != 0 ||
        shm.st_dev == homeStat.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable volume apart from the home folder's";
    QTemporaryDir onVolume(QStringLiteral("/dev/shm/varedida-trash-XXXXXX"));
    ASSERT_TRUE(onVolume.isValid());
    const QByteArray item = QFile::encodeName(onVolume.path()) + "/away.txt";
    ASSERT_TRUE(makeFile(item, "away"));
    const QByteArray top = "/dev/shm";
    const QByteArray trash = top + "/.Trash-" + QByteArray::number(::getuid());
    const QByteArray name = QFile::encodeName(onVolume.path()).mid(top.size() + 1) + "/away.txt";
    EXPECT_EQ(moveToTrash(item), S_OK);
    EXPECT_FALSE(exists(item));
    QByteArray chosen;
    for (const QByteArray& candidate : {QByteArray("away.txt"), QByteArray("away.txt.2")})
        if (read(trash + "/info/" + candidate + ".trashinfo").contains("Path=" + name + "\n"))
            chosen = candidate;
    ASSERT_FALSE(chosen.isEmpty()) << "no info file with the path from the volume's top";
    EXPECT_EQ(read(trash + "/files/" + chosen), "away");
    ::unlink((trash + "/files/" + chosen).constData());
    ::unlink((trash + "/info/" + chosen + ".trashinfo").constData());
}

} // namespace
} // namespace vdtest
