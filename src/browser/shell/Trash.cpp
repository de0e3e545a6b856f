#include "browser/shell/Trash.h"

#include "browser/shell/ShellErrors.h"
#include "browser/shell/ShellLog.h"
#include "browser/shell/ShellPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::browser::shell {

namespace {

// How many names "NAME", "NAME.2", … are tried before giving up on a crowded wastebasket.
constexpr int kMaxNames = 10000;

// Makes `path` and the folders above it that are missing (mode 0700, as the specification
// asks of a wastebasket). False, with errno set, when one cannot be made.
bool makeFolders(const QByteArray& path) {
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    if (path != "/" && !makeFolders(parentPath(path)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// The top of the volume that holds `folder`: the highest folder above it on the same device.
QByteArray volumeTop(QByteArray folder, dev_t device) {
    while (folder != "/") {
        const QByteArray up = parentPath(folder);
        struct stat st;
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = up;
    }
    return folder;
}

// A usable wastebasket at `trash` (its files/ and info/ made where missing, both writable).
bool prepare(const QByteArray& trash) {
    for (const char* part : {"/files", "/info"}) {
        const QByteArray folder = trash + part;
        if (!makeFolders(folder) || ::access(folder.constData(), W_OK | X_OK) != 0)
            return false;
    }
    return true;
}

// Writes the item's .trashinfo under a name free in both info/ and files/; the name chosen.
HResult writeInfo(const QByteArray& trash, const QByteArray& name, const QByteArray& recorded,
                  QByteArray& chosen) {
    const QByteArray info =
        "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        "\n";
    for (int n = 1; n <= kMaxNames; ++n) {
        const QByteArray candidate = n == 1 ? name : name + '.' + QByteArray::number(n);
        const QByteArray infoPath = trash + "/info/" + candidate + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return hresultFromErrno(errno);
        }
        struct stat st;
        const bool taken = ::lstat((trash + "/files/" + candidate).constData(), &st) == 0;
        const bool written =
            !taken && ::write(fd, info.constData(), size_t(info.size())) == ssize_t(info.size());
        const int writeError = errno;
        ::close(fd);
        if (taken) {
            ::unlink(infoPath.constData());
            continue;
        }
        if (!written) {
            ::unlink(infoPath.constData());
            return hresultFromErrno(writeError);
        }
        chosen = candidate;
        return S_OK;
    }
    return hresultFromErrno(EEXIST);
}

} // namespace

QByteArray homeTrashPath() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = QFile::encodeName(QDir::homePath()) + "/.local/share";
    return data + "/Trash";
}

HResult moveToTrash(const QByteArray& path) {
    if (!path.startsWith('/') || path == "/")
        return E_INVALIDARG;
    struct stat item, parent;
    if (::lstat(path.constData(), &item) != 0)
        return hresultFromErrno(errno);
    const QByteArray folder = parentPath(path);
    if (::stat(folder.constData(), &parent) != 0)
        return hresultFromErrno(errno);
    if (S_ISDIR(item.st_mode) && item.st_dev != parent.st_dev)
        return kMountPoint;

    // The home wastebasket for an item on its volume; the volume's own for any other.
    QByteArray trash = homeTrashPath();
    QByteArray recorded = path;
    struct stat home;
    const bool homeReady = prepare(trash) && ::stat(trash.constData(), &home) == 0;
    if (!homeReady) {
        // An item of the home volume goes to the home wastebasket or nowhere.
        struct stat homeFolder;
        if (::stat(QFile::encodeName(QDir::homePath()).constData(), &homeFolder) != 0 ||
            homeFolder.st_dev == parent.st_dev)
            return kTrashNotWritable;
    }
    if (!homeReady || home.st_dev != parent.st_dev) {
        // Another volume: its own wastebasket, the original path recorded from its top.
        const QByteArray top = volumeTop(folder, parent.st_dev);
        trash = (top == "/" ? QByteArray() : top) + "/.Trash-" + QByteArray::number(::getuid());
        struct stat existing;
        const bool made = ::lstat(trash.constData(), &existing) != 0;
        if (!prepare(trash)) {
            if (made) {
                ::rmdir((trash + "/files").constData());
                ::rmdir((trash + "/info").constData());
                ::rmdir(trash.constData());
            }
            return kVolumeTrashNotWritable;
        }
        recorded = top == "/" ? path : path.mid(top.size() + 1);
    }

    QByteArray name;
    const HResult written = writeInfo(trash, path.mid(path.lastIndexOf('/') + 1), recorded, name);
    if (written < 0)
        return written == hresultFromErrno(EACCES) ? kTrashNotWritable : written;
    if (::rename(path.constData(), (trash + "/files/" + name).constData()) != 0) {
        const int error = errno;
        ::unlink((trash + "/info/" + name + ".trashinfo").constData());
        return hresultFromErrno(error);
    }
    qCDebug(lcShell) << "moved to the wastebasket:" << path << "as" << trash + "/files/" + name;
    return S_OK;
}

} // namespace vd::browser::shell
