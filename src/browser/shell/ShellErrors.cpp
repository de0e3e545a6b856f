/*
 * Turns C library failures into Win32-style result codes and turns any code back into text for the
 * user. hresultFromErrno maps an errno through the shared table. resultText reverses that lookup
 * or names the namespace's own codes. resultMessage joins the code and its text, and CheckHResult
 * shows that message whenever the code is negative.
 */
#include "browser/shell/ShellErrors.h"

#include "common/MessageBoxes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <cstring>

namespace vd::browser::shell {

namespace {
// High word of a Win32-style failure code; the low word carries the Win32 code, so ENOENT, listed
// with 2, becomes 0x80070002.
constexpr quint32 kWin32Facility = 0x80070000;
// Failures of the C library that have no Win32 code keep their errno under a facility of
// our own (customer bit set).
constexpr quint32 kErrnoFacility = 0xA0070000;

struct ErrnoCode {
    int error;
    quint16 win32;
};
// The errno values a file browser meets, with their Win32 codes. The first entry of a code
// is the one whose text is shown for it.
constexpr ErrnoCode kErrnoCodes[] = {
    {EACCES, 5},         {EPERM, 5},   {ENOENT, 2},   {ENOTDIR, 267}, {ELOOP, 1921},
    {ENAMETOOLONG, 206}, {ENOMEM, 14}, {EIO, 1117},   {EMFILE, 4},    {ENFILE, 4},
    {EROFS, 19},         {EBUSY, 170}, {EEXIST, 183}, {ENOSPC, 112},  {EXDEV, 17},
    {EINVAL, 87},        {ENODEV, 21}, {ENXIO, 21},   {ESTALE, 1130}, {ENOTEMPTY, 145},
};

// strerror's text is in the locale's encoding, hence fromLocal8Bit.
QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

HResult hresultFromErrno(int error) {
    for (const ErrnoCode& c : kErrnoCodes)
        if (c.error == error)
            return HResult(kWin32Facility | c.win32);
    // An errno absent from the table keeps its low 16 bits: 95 gives 0xA007005F, which resultText
    // turns back into the C library's own text.
    return HResult(kErrnoFacility | quint32(error & 0xFFFF));
}

QString resultText(HResult code) {
    const quint32 u = quint32(code);
    switch (u) {
    case quint32(E_FAIL):
        return QStringLiteral("Unspecified error");
    case quint32(kNoAssociation):
        return QStringLiteral("No application is associated with this item");
    case quint32(kNameNotText):
        return QStringLiteral("The item's name is not valid text and cannot be handed on");
    case quint32(kTrashNotWritable):
        return QStringLiteral("The wastebasket (the Trash folder in your data folder) cannot be "
                              "made or written to, so nothing was moved");
    case quint32(kMountPoint):
        return QStringLiteral("A volume is mounted at this folder: it cannot be moved to the "
                              "wastebasket (unmount the volume instead)");
    case quint32(kVolumeTrashNotWritable):
        return QStringLiteral("The item is on another volume, whose wastebasket cannot be made "
                              "or written to, so nothing was moved");
    default:
        break;
    }
    // The first table entry with this Win32 code wins, so code 4, shared by EMFILE and ENFILE,
    // always reads as EMFILE's text.
    if ((u & 0xFFFF0000) == kWin32Facility) {
        for (const ErrnoCode& c : kErrnoCodes)
            if (c.win32 == (u & 0xFFFF))
                return errnoText(c.error);
    }
    if ((u & 0xFFFF0000) == kErrnoFacility)
        return errnoText(int(u & 0xFFFF));
    return QStringLiteral("Unknown error");
}

// An ENOENT code prints as "Error: &H80070002, " followed by the C library's text.
QString resultMessage(HResult code) {
    return QStringLiteral("Error: &H") +
           QStringLiteral("%1").arg(quint32(code), 8, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral(", ") + resultText(code);
}

bool CheckHResult(HResult code) {
    if (code >= 0)
        return true;
    showWarning(QGuiApplication::applicationDisplayName(), resultMessage(code));
    return false;
}

} // namespace vd::browser::shell
