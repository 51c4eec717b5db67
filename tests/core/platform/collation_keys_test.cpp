// Quick keys must order printable ASCII exactly as the collation's keys do, or a member list
// built from both would be out of order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/platform/CollationKeys.h"
#include "core/platform/Cp949.h"

namespace quib {
namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(CollationKeys, QuickKeysOrderPrintableAsciiAsTheCollationDoes) {
    CollationKeys keys;
    ASSERT_TRUE(keys.hasQuickKey("nick_[1]"));
    EXPECT_FALSE(keys.hasQuickKey(cp949::fromUtf8("한글")));
    EXPECT_FALSE(keys.hasQuickKey("tab\there"));

    // Texts that differ in the ways that matter: case only, one a start of the other,
    // punctuation against letters and digits.
    std::vector<std::string> texts = {"",    "a",    "A",   "ab",   "aB",  "Ab",  "AB",
                                      "abc", "abC",  "a_b", "a-b",  "a[b", "a|b", "a b",
                                      "9a",  "a9",   "Zed", "zed",  "~",   "`x",  "^x",
                                      "{x}", "x}",   "@op", "+v",   "!",   "member10",
                                      "member9", "Member9", "mEmber9"};
    std::mt19937 random(4242);
    const std::string alphabet =
        "abcxyzABCXYZ0129_-[]{}|\\`^ !\"#$%&'()*+,./:;<=>?@~";
    for (int i = 0; i < 400; ++i) {
        std::string text(random() % 9, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    std::vector<std::string> quick, full;
    for (const std::string& text : texts) {
        quick.push_back(keys.keyOf(text));
        full.push_back(keys.collationKeyOf(text));
    }
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = 0; b < texts.size(); ++b)
            ASSERT_EQ(sign(quick[a].compare(quick[b])), sign(full[a].compare(full[b])))
                << "\"" << texts[a] << "\" against \"" << texts[b] << "\"";
}

}  // namespace
}  // namespace quib
