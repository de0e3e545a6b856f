#pragma once

// The shell namespace's basic types: item identifier lists, result codes, attribute and
// enumeration flags.

#include <QtGlobal>

namespace vd::browser::shell {

// An item identifier list: a block from the shell allocator holding length-prefixed items,
// ended by an item whose 16-bit count is 0. A null pointer means "no list"; the empty list
// (only the terminator) is the Desktop, the root of the namespace.
using Pidl = quint8*;
using ConstPidl = const quint8*;

// A result code: negative values are failures, 0 and positive values successes.
using HResult = qint32;

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_FAIL = qint32(0x80004005);
constexpr HResult E_OUTOFMEMORY = qint32(0x8007000E);
constexpr HResult E_INVALIDARG = qint32(0x80070057);

// Item attributes.
constexpr quint32 SFGAO_HASSUBFOLDER = 0x80000000;
constexpr quint32 SFGAO_FILESYSTEM = 0x40000000;
constexpr quint32 SFGAO_FOLDER = 0x20000000;
constexpr quint32 SFGAO_SHARE = 0x00020000;
constexpr quint32 SFGAO_LINK = 0x00010000;

// Enumeration flags: folders, non-folders, and hidden items (names beginning with a dot).
constexpr quint32 SHCONTF_FOLDERS = 0x20;
constexpr quint32 SHCONTF_NONFOLDERS = 0x40;
constexpr quint32 SHCONTF_INCLUDEHIDDEN = 0x80;

// Display names: the name of the item inside its folder.
constexpr quint32 SHGDN_INFOLDER = 1;

// Icon size and state.
constexpr quint32 SHGFI_SMALLICON = 1;
constexpr quint32 SHGFI_OPENICON = 2;

// Overlay images of tree and list items, stored as n * 256 under the overlay mask.
constexpr quint32 kOverlayMask = 0x0F00;
constexpr quint32 kOverlayShare = 0x100;
constexpr quint32 kOverlayLink = 0x200;

// The low 16 bits of a value read as a signed number.
inline qint16 SignedLowWord(qint32 value) {
    return qint16(quint16(quint32(value) & 0xFFFF));
}

} // namespace vd::browser::shell
