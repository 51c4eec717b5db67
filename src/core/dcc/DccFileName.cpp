#include "core/dcc/DccFileName.h"

#include <algorithm>

#include "core/channel/DisplayEncoding.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {
std::string_view afterLastSeparator(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool onlyDots(std::string_view name) {
    return name.find_first_not_of('.') == std::string_view::npos;
}

size_t storedLength(std::string_view name) {
    return size_t(receivedNameText(name).toUtf8().size());
}

// The longest prefix of `text` no longer than `keep` bytes that ends between two characters.
size_t characterPrefix(std::string_view text, size_t keep, bool utf8) {
    if (!utf8) return cp949::prefixLength(text, keep);
    while (keep > 0 && keep < text.size() &&
           (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
        --keep;
    return keep;
}

// The longest prefix of `stem` that, followed by `extension`, fits.  `utf8`: the name reads as
// UTF-8, so it is cut between UTF-8 characters and stays UTF-8.
std::string cutToFit(std::string_view stem, std::string_view extension, bool utf8) {
    // Every byte takes at least one byte in the stored form: no longer prefix can fit.
    size_t keep = std::min(stem.size(), kMaxStoredNameBytes);
    while (keep > 0) {
        keep = characterPrefix(stem, keep, utf8);
        std::string candidate(stem.substr(0, keep));
        candidate.append(extension);
        if (storedLength(candidate) <= kMaxStoredNameBytes) return candidate;
        --keep;
    }
    return std::string(extension);
}
}  // namespace

std::string confinedFileName(std::string_view offered) {
    std::string name(afterLastSeparator(offered));
    for (char& c : name)
        if (isControl(c)) c = '_';
    if (onlyDots(name)) return "_";
    if (storedLength(name) <= kMaxStoredNameBytes) return name;
    // Keep a short extension ("movie.avi" stays an .avi); a long tail after a dot is no
    // extension and is cut like the rest.
    const size_t dot = name.find_last_of('.');
    std::string_view extension;
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        extension = std::string_view(name).substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    const bool utf8 = DisplayEncoding::showAsUtf8(name);
    std::string fitted = cutToFit(stem, extension, utf8);
    if (storedLength(fitted) > kMaxStoredNameBytes || onlyDots(fitted))
        fitted = cutToFit(name, {}, utf8);
    return onlyDots(fitted) ? "_" : fitted;
}

QString receivedNameText(std::string_view name) {
    return DisplayEncoding::toUnicode(name);
}

QString receivedFilePath(const std::string& downloadDir, std::string_view name) {
    // The folder and the name are decoded each by its own rule: joined first, a UTF-8 name
    // would be read as CP949 with the folder's bytes.
    return cp949::toUnicode(joinPath(downloadDir, std::string())) + receivedNameText(name);
}

std::string offeredShortName(std::string_view path) {
    std::string name(afterLastSeparator(path));
    for (char& c : name)
        if (c == ' ' || isControl(c)) c = '_';
    return name;
}

}  // namespace quib
