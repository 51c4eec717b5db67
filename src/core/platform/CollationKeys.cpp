#include "core/platform/CollationKeys.h"

#include <unicode/ucol.h>

#include <QLocale>
#include <QString>
#include <algorithm>
#include <mutex>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The locale whose collation the lists follow: the same choice QCollator makes for the system
// locale, except that the bare C locale takes Korean.
QByteArray collationLocale() {
    const QLocale system;
    if (system.language() == QLocale::C) return QByteArrayLiteral("ko_KR");
    return system.name().toLatin1();
}

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7E;

bool isUpperAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

// A key of the collation at the given strength for UTF-16 text.
std::string sortKey(UCollator* collator, const char16_t* text, size_t length) {
    std::string key(std::max<size_t>(32, length * 4), '\0');
    for (;;) {
        const int32_t needed =
            ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text), int32_t(length),
                            reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        if (needed <= int32_t(key.size())) {
            // The count includes the key's terminating zero, which the byte order needs not.
            key.resize(size_t(std::max(needed, 1) - 1));
            return key;
        }
        key.resize(size_t(needed));
    }
}

// The primary order of the printable characters, from the collation itself.  A character
// without a primary weight, or a letter pair that differs beyond case, leaves the table empty:
// every key is then the collation's.
std::array<uint8_t, 128> primaryRanks(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* primary = ucol_safeClone(collator, nullptr, nullptr, &status);
    if (U_FAILURE(status) || !primary) return {};
    ucol_setStrength(primary, UCOL_PRIMARY);
    std::vector<std::pair<std::string, char16_t>> weights;
    for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c)
        weights.emplace_back(sortKey(primary, &c, 1), c);
    ucol_close(primary);
    std::sort(weights.begin(), weights.end());
    std::array<uint8_t, 128> ranks{};
    uint8_t rank = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i].first.empty()) return {};
        if (i == 0 || weights[i].first != weights[i - 1].first) ++rank;
        ranks[weights[i].second] = rank;
    }
    for (char16_t c = 'A'; c <= 'Z'; ++c)
        if (ranks[c] != ranks[c + ('a' - 'A')]) return {};
    return ranks;
}

}  // namespace

CollationKeys::CollationKeys() {
    const QByteArray locale = collationLocale();
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(locale.constData(), &status);
    if (U_FAILURE(status)) {
        if (collator_) ucol_close(collator_);
        collator_ = nullptr;
        return;
    }
    // As QCollator sets them up: canonical equivalents compare equal; case counts.
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);

    // Every member list has keys of its own; the table is the same for all of them as long as
    // the locale is, and taking it costs more than the rest of a small list.
    static std::mutex lock;
    static QByteArray tableLocale;
    static std::array<uint8_t, 128> table{};
    const std::lock_guard<std::mutex> guard(lock);
    if (tableLocale != locale || tableLocale.isEmpty()) {
        table = primaryRanks(collator_);
        tableLocale = locale;
    }
    primary_ = table;
}

CollationKeys::~CollationKeys() {
    if (collator_) ucol_close(collator_);
}

bool CollationKeys::hasQuickKey(std::string_view cp949Text) const {
    if (primary_[size_t('a')] == 0) return false;
    return std::all_of(cp949Text.begin(), cp949Text.end(), [](char c) {
        return c >= char(kFirstPrintable) && c <= char(kLastPrintable);
    });
}

// The quick key: each character's primary rank, a zero, then (only when the text has capitals)
// each character's case, 1 for lower case and anything else, 2 for a capital.  Printable ASCII
// has one primary weight a character and nothing beyond case at the other levels, so this
// orders as the collation does: primaries first, the shorter text first when one is the
// start of the other, then the first difference of case, lower case first.
std::string CollationKeys::keyOf(std::string_view cp949Text) {
    if (!hasQuickKey(cp949Text)) return collationKeyOf(cp949Text);
    const bool capitals = std::any_of(cp949Text.begin(), cp949Text.end(),
                                      [](char c) { return isUpperAscii(static_cast<unsigned char>(c)); });
    std::string key;
    key.reserve(cp949Text.size() * (capitals ? 2 : 1) + 1);
    for (char c : cp949Text) key.push_back(char(primary_[static_cast<unsigned char>(c)]));
    key.push_back('\0');
    if (capitals)
        for (char c : cp949Text) key.push_back(isUpperAscii(static_cast<unsigned char>(c)) ? 2 : 1);
    return key;
}

std::string CollationKeys::collationKeyOf(std::string_view cp949Text) {
    if (!collator_) return std::string(cp949Text);
    wide_.clear();
    bool ascii = true;
    for (unsigned char c : cp949Text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        wide_.push_back(char16_t(c));
    }
    if (!ascii) {
        const QString text = cp949::toUnicode(cp949Text);
        wide_.assign(text.utf16(), text.utf16() + text.size());
    }
    return sortKey(collator_, wide_.data(), wide_.size());
}

}  // namespace quib
