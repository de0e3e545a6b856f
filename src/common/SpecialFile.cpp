/*
 * Sorts a path into the kinds of SpecialFile with stat, which follows symbolic links.
 */
#include "common/SpecialFile.h"

#include <QFile>
#include <sys/stat.h>

namespace vd {

SpecialFile specialFileAt(const QString& path) {
    struct stat st;
    // A failed stat, a regular file and a folder all give None.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode))
        return SpecialFile::None;
    if (S_ISFIFO(st.st_mode))
        return SpecialFile::Pipe;
    if (S_ISCHR(st.st_mode))
        return SpecialFile::CharacterDevice;
    if (S_ISBLK(st.st_mode))
        return SpecialFile::BlockDevice;
    if (S_ISSOCK(st.st_mode))
        return SpecialFile::Socket;
    return SpecialFile::Other;
}

} // namespace vd
