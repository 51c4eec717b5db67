// CP949 cutting and conversion on any bytes: a cut never splits a double-byte character and
// never grows, conversion never fails, converting back is stable, and case folding agrees with
// the case-blind comparison.
#include <QCoreApplication>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "core/platform/Cp949.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    const std::string_view a = bytes.substr(0, half);
    const std::string_view b = bytes.substr(half);

    for (size_t limit : {size_t(0), size_t(1), half, size, size + 1}) {
        const size_t cut = cp949::prefixLength(bytes, limit);
        FUZZ_CHECK(cut <= limit && cut <= size);
        // Cutting what was cut keeps it whole.
        FUZZ_CHECK(cp949::prefixLength(bytes.substr(0, cut), cut) == cut);
    }

    const QString text = cp949::toUnicode(bytes);
    const std::string back = cp949::fromUnicode(text);
    FUZZ_CHECK(cp949::fromUnicode(cp949::toUnicode(back)) == back);

    FUZZ_CHECK(cp949::equalsIgnoringCase(a, b) == (cp949::foldCase(a) == cp949::foldCase(b)));
    FUZZ_CHECK(cp949::equalsIgnoringCase(a, a));
    FUZZ_CHECK(cp949::foldCase(cp949::foldCase(bytes)) == cp949::foldCase(bytes));
    FUZZ_CHECK(cp949::startsWithIgnoringCase(bytes, a));
    return 0;
}
