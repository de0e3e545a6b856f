#pragma once

// Helpers for the file browser tests: a private home (with its desktop, data and config
// folders) for the life of a test, files with any bytes for names, item lists built from
// names, and a hand on the item menu while it is on screen.

#include "MessageRecorder.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellFolder.h"
#include "common/WaitFor.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vdtest {

using namespace vd::browser::shell;

// Removes a folder and everything in it, whatever bytes the names hold (Qt's own removal
// takes names as text and leaves such files behind), making locked folders writable first.
inline void removeTree(const QByteArray& path) {
    const auto unlock = [](const char* p, const struct stat* st, int type, FTW*) {
        if (type == FTW_D || type == FTW_DNR)
            ::chmod(p, (st->st_mode & 07777) | 0700);
        return 0;
    };
    ::nftw(path.constData(), unlock, 16, FTW_PHYS);
    const auto remove = [](const char* p, const struct stat*, int type, FTW*) {
        return (type == FTW_DP || type == FTW_D) ? ::rmdir(p) : ::unlink(p);
    };
    ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

// A temporary folder that is removed whole, whatever its entries' names.
class TempDir {
public:
    TempDir() {
        QByteArray tmpl = QFile::encodeName(QDir::tempPath()) + "/test_browser-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~TempDir() {
        if (!path_.isEmpty())
            removeTree(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const QByteArray& path() const { return path_; }

private:
    QByteArray path_;
};

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary folder while the object
// lives; the wastebasket and the desktop folder are then the test's own.
class PrivateHome {
public:
    PrivateHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        home = dir_.path() + "/home";
        for (const char* d : {"", "/.config", "/.local", "/.local/share"})
            ::mkdir((home + d).constData(), 0700);
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
    }
    ~PrivateHome() {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Makes the XDG desktop folder (the default one, home/Desktop).
    QByteArray makeDesktop() {
        const QByteArray desktop = home + "/Desktop";
        ::mkdir(desktop.constData(), 0700);
        return desktop;
    }
    QByteArray home;

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    TempDir dir_;
    std::vector<Saved> saved_;
};

// File-system helpers that take raw byte names.
inline bool makeDir(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0;
}
inline bool makeFile(const QByteArray& path, const QByteArray& contents = {}) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, contents.constData(), contents.size()) == contents.size();
    ::close(fd);
    return ok;
}
inline bool makeLink(const QByteArray& target, const QByteArray& path) {
    return ::symlink(target.constData(), path.constData()) == 0;
}
inline bool exists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The bytes of a whole list, for comparing lists.
inline QByteArray bytesOf(ConstPidl list) {
    return list ? QByteArray(reinterpret_cast<const char*>(list), PidlTotalSize(list))
                : QByteArray();
}

// An entry item for a name.
inline PidlPtr entry(const QByteArray& name) {
    return PidlPtr(PidlMakeItem(ItemKind::Entry, name));
}

// A list of entry items, in order.
inline PidlPtr entries(std::initializer_list<const char*> names) {
    Pidl list = PidlAlloc(2);
    for (const char* n : names) {
        Pidl item = PidlMakeItem(ItemKind::Entry, QByteArray(n));
        Pidl joined = PidlJoin(list, item, true, true);
        list = joined;
    }
    return PidlPtr(list);
}

// The names a folder enumerates with `flags`, in enumeration order.
inline QList<QByteArray> enumerate(const ShellFolderPtr& folder, quint32 flags,
                                   HResult* result = nullptr) {
    QList<QByteArray> names;
    std::unique_ptr<EnumIdList> e;
    const HResult r = folder->EnumObjects(flags, e);
    if (result)
        *result = r;
    if (r < 0)
        return names;
    Pidl item = nullptr;
    while (e->Next(item) == S_OK) {
        names << (PidlKind(item) == ItemKind::Entry
                      ? PidlPayload(item)
                      : QByteArray("<") + QByteArray::number(int(PidlKind(item))) + ">");
        PidlFree(item);
    }
    return names;
}

// Acts on the item menu once it is on screen, as a user would: `act` gets the menu and runs
// from the menu's own event loop. Watches until it has run or the object goes.
class MenuWatcher {
public:
    explicit MenuWatcher(std::function<void(QMenu*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            timer_.stop();
            ran_ = true;
            act_(menu);
        });
        timer_.start();
    }
    bool ran() const { return ran_; }

private:
    std::function<void(QMenu*)> act_;
    QTimer timer_;
    bool ran_ = false;
};

// The child of a tree node (a top-level node when `parent` is the invisible root) with this
// text; null when there is none.
inline QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// Chooses the menu's command whose text (without the "&" marks) is `text`, with the keys.
inline void choose(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (QString(a->text()).remove(QLatin1Char('&')) == text) {
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    ADD_FAILURE() << "no command " << text.toStdString();
    QTest::keyClick(menu, Qt::Key_Escape);
}

inline QAction* findAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

} // namespace vdtest
