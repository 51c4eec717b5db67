#pragma once
// How the server compares nicks and channel names: its CASEMAPPING (rfc1459 unless it names
// another), and whether names are UTF-8 or CP949 bytes.  Two names are the same when their
// folded forms are equal byte for byte.  Only single-byte characters fold: the second byte of
// a CP949 character may look like a letter (똠 is 8C 63, "c") and is left alone, so two
// different syllables never count as one name.
#include <string>
#include <string_view>

namespace quib {

enum class CaseMapping { Ascii, Rfc1459, StrictRfc1459 };

struct NameRules {
    CaseMapping mapping = CaseMapping::Rfc1459;
    bool utf8 = false;  // the server's names are UTF-8 (every byte over 0x7F is part of one)

    std::string fold(std::string_view name) const;
    // One ASCII byte folded (any other byte as it is): a quick first test before equal().
    char foldChar(char c) const;
    bool equal(std::string_view a, std::string_view b) const;
    bool operator==(const NameRules&) const = default;
};

}  // namespace quib
