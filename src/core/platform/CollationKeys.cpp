#include "core/platform/CollationKeys.h"

#include <unicode/ucol.h>

#include <QLocale>
#include <QString>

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

}  // namespace

CollationKeys::CollationKeys() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(collationLocale().constData(), &status);
    if (U_FAILURE(status)) {
        if (collator_) ucol_close(collator_);
        collator_ = nullptr;
        return;
    }
    // As QCollator sets them up: canonical equivalents compare equal; case counts.
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
}

CollationKeys::~CollationKeys() {
    if (collator_) ucol_close(collator_);
}

std::string CollationKeys::keyOf(std::string_view cp949Text) {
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
    std::string key(std::max<size_t>(32, wide_.size() * 4), '\0');
    for (;;) {
        const int32_t needed =
            ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(wide_.data()),
                            int32_t(wide_.size()), reinterpret_cast<uint8_t*>(key.data()),
                            int32_t(key.size()));
        if (needed <= int32_t(key.size())) {
            // The count includes the key's terminating zero, which the byte order needs not.
            key.resize(size_t(std::max(needed, 1) - 1));
            return key;
        }
        key.resize(size_t(needed));
    }
}

}  // namespace quib
