// The registry file: a text of the project's own, written whole on every
// change and read strictly.
//
//   ORBSHIFT-REGISTRY 1 <body length> <crc32>\n
//   <body>
//
// The header gives the format version (1), the length of the body in bytes
// (decimal) and the CRC-32 (IEEE, as in zlib) of the body as eight lower-case
// hex digits. The body is a sequence of lines, each ended by "\n":
//
//   key <root>[\<name>]...
//   value <name> <type> <size> <data>
//
// A key line names a key by its path from one of the roots HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE; its parent must have been named by
// an earlier line (a root is always there), and no key is named twice. Every
// key is written, empty ones too; a root is written only when it holds values.
// The value lines after a key line are that key's values: the name ("@" for
// the default value, whose name is empty), the type and the size in bytes as
// decimal numbers without leading zeros, and the data byte for byte as
// lower-case hex digits ("-" for no data). A key holds no two values whose
// names differ only in case, and no two of its subkeys do either.
//
// Names are written with the characters ! to ~ as they are, except % \ @;
// every other character is escaped: %xx below U+0100, %uxxxx up to U+FFFF,
// %Uxxxxxx above (lower-case hex digits, always the shortest form). Anything
// else — a wrong length or checksum, an unknown line, a stray space, a
// carriage return, an escape of a plain character, a number out of range —
// makes the whole file unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device/registry/store.h"

namespace device::registry {

// Files beyond this size are not read.
constexpr std::size_t MaxFileSize = std::size_t{16} << 20;

std::uint32_t crc32(std::string_view bytes);

std::string formatStore(const Store& store);
// The version above this format's that a later program's file names in its
// header of four fields, whatever its body; 0 for any other file.
std::uint64_t laterVersion(std::string_view text);
// Replaces `store` by the file's content; on failure leaves it alone and
// says in `error` what is wrong, in a few words.
bool parseStore(std::string_view text, Store& store, std::string& error);

}  // namespace device::registry
