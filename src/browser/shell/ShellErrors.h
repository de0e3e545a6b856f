#pragma once

// Result codes of the namespace: file-system failures become codes a user can read about.

#include "browser/shell/ShellTypes.h"

#include <QString>

namespace vd::browser::shell {

// The code for a failure of the C library that set `error` (an errno value): the familiar
// Win32-style code where one exists ("Permission denied" is &H80070005), otherwise a code of
// its own that still carries the error.
HResult hresultFromErrno(int error);
// No application is associated with the item.
constexpr HResult kNoAssociation = qint32(0x80070483);
// The item's name cannot be handed to a service that only takes text.
constexpr HResult kNameNotText = qint32(0x8007007B);
// The home wastebasket cannot be made or written to.
constexpr HResult kTrashNotWritable = qint32(0xA0080001);
// The folder is where a volume is mounted: it cannot be moved.
constexpr HResult kMountPoint = qint32(0xA0080002);
// The item is on another volume, whose own wastebasket cannot be made or written to.
constexpr HResult kVolumeTrashNotWritable = qint32(0xA0080003);

// The system's text for a code, on one line.
QString resultText(HResult code);
// "Error: &H" with the code in eight upper-case hexadecimal digits, ", " and its text.
QString resultMessage(HResult code);

// True for success (0 or positive); otherwise shows the failure in a box with the exclamation
// icon and returns false.
bool CheckHResult(HResult code);

} // namespace vd::browser::shell
