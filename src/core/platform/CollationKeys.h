#pragma once
// Sort keys of the user's collation (the system locale's; Korean under the bare C locale, where
// a code-point order would put "Zack" before "bart"): byte strings whose plain byte order is
// the collation's order, so that keeping a long list sorted costs byte comparisons only.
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

    // The key of CP949 text.  Without a collation (no locale data) the key is the text itself.
    std::string keyOf(std::string_view cp949Text);

private:
    UCollator* collator_ = nullptr;
    std::vector<char16_t> wide_;
};

}  // namespace quib
