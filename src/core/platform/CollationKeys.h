#pragma once
// Sort keys of the user's collation (the system locale's; Korean under the bare C locale, where
// a code-point order would put "Zack" before "bart"): byte strings whose plain byte order is
// the collation's order, so that keeping a long list sorted costs byte comparisons only.
//
// Most nicks are printable ASCII.  Their keys are made without the collation library, from a
// table of the collation's own primary order of the printable characters (taken from it once)
// and the letters' case: those keys order printable-ASCII texts exactly as the collation does,
// at a fraction of the cost, but they compare only with each other.  Anything else gets the
// collation's key, which is also what a printable-ASCII text needs to be compared with it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace quib {

class CollationKeys {
public:
    CollationKeys();
    ~CollationKeys();
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // True when keyOf(text) is a quick key (printable ASCII and a table to make it from).
    bool hasQuickKey(std::string_view cp949Text) const;
    // The quick key for printable ASCII; the collation's key otherwise.
    std::string keyOf(std::string_view cp949Text);
    // The collation's key of CP949 text.  Without a collation (no locale data) the key is the
    // text itself.
    std::string collationKeyOf(std::string_view cp949Text);

private:
    UCollator* collator_ = nullptr;
    std::vector<char16_t> wide_;
    // The collation's primary rank of each printable ASCII character (1 = first); 0: none,
    // so no quick keys.
    std::array<uint8_t, 128> primary_{};
};

}  // namespace quib
