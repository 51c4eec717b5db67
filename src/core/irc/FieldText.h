#pragma once
// A received field copied into a fixed NUL-terminated buffer, so that it can fill a "%s" of a
// printf format without an allocation.  Text that does not fit is cut before the character
// that would not fit whole; a NUL byte ends the text.
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/platform/Cp949.h"

namespace quib {

// Length of the longest prefix of `text` that holds at most `maxBytes` bytes, ends before any
// NUL byte and does not split a double-byte CP949 character.
inline size_t fitOnCharBoundary(std::string_view text, size_t maxBytes) {
    if (text.empty()) return 0;
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, size_t(static_cast<const char*>(nul) - text.data()));
    return cp949::prefixLength(text, maxBytes);
}

template <size_t Capacity>
class FieldText {
    static_assert(Capacity >= 1);

public:
    explicit FieldText(std::string_view text) : size_(fitOnCharBoundary(text, Capacity - 1)) {
        if (size_ > 0) std::memcpy(bytes_.data(), text.data(), size_);
        bytes_[size_] = '\0';
    }
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;

    const char* c_str() const { return bytes_.data(); }
    std::string_view view() const { return {bytes_.data(), size_}; }
    bool empty() const { return size_ == 0; }

private:
    size_t size_;
    std::array<char, Capacity> bytes_;
};

}  // namespace quib
