#pragma once
// File names of DCC file transfers (CP949 bytes, or UTF-8 from a UTF-8 network).
#include <QString>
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

// A received file's name as text, for the windows and for the file system alike.  A peer on a
// UTF-8 network names its file in UTF-8: a name that is strictly valid UTF-8 reads as UTF-8,
// any other as CP949 (the rule the status window shows the offer by), so "받을파일.bin" is
// shown and saved under that name whichever way its bytes came.
QString receivedNameText(std::string_view name);
// Where a received file of that (confined) name goes in the download folder (CP949 bytes).
QString receivedFilePath(const std::string& downloadDir, std::string_view name);

// The name our own offer carries for a local path: the part after the last separator, with
// spaces (the offer's word separator) and control bytes replaced by "_".
std::string offeredShortName(std::string_view path);

}  // namespace quib
