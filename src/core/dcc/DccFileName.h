#pragma once
// File names of DCC file transfers (CP949 bytes).
#include <string>
#include <string_view>

namespace quib {

// The longest name a received file may get, in bytes of the file system's own (UTF-8) form.
constexpr size_t kMaxStoredNameBytes = 255;

// The name an offered file is stored under inside the download folder, whatever the peer
// wrote: only the part after the last "/" or "\" is kept (neither byte occurs inside a CP949
// character), control bytes become "_", an empty name or one made only of dots becomes "_",
// and a name too long for the file system is cut on a character boundary, keeping its
// extension.
std::string confinedFileName(std::string_view offered);

// The name our own offer carries for a local path: the part after the last separator, with
// spaces (the offer's word separator) and control bytes replaced by "_".
std::string offeredShortName(std::string_view path);

}  // namespace quib
