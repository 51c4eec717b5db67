#include "core/channel/TextFinder.h"

#include "core/platform/Cp949.h"

namespace quib {

namespace {

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char16_t lowered(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// The needle's bytes are lowered already; only ASCII letters of the text fold.
bool bytesMatchAt(std::string_view text, size_t at, std::string_view needle) {
    if (text.size() - at < needle.size()) return false;
    for (size_t i = 0; i < needle.size(); ++i)
        if (lowered(text[at + i]) != needle[i]) return false;
    return true;
}

bool isCp949Lead(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

TextFinder::TextFinder(const QString& needle) {
    needle_.reserve(needle.size());
    for (QChar c : needle) needle_.append(QChar(lowered(c.unicode())));
    if (needle_.isEmpty()) return;
    utf8_ = needle_.toStdString();
    cp949_ = cp949::fromUnicode(needle_);
    // A character CP949 cannot hold became "?": such a needle is in no CP949 line.
    if (cp949::toUnicode(cp949_) != needle_) cp949_.clear();
}

int TextFinder::countInBytes(std::string_view shown, bool utf8) const {
    const std::string_view needle = utf8 ? utf8_ : cp949_;
    if (needle.empty() || shown.size() < needle.size()) return 0;
    int count = 0;
    const unsigned char first = static_cast<unsigned char>(needle.front());
    size_t at = 0;
    while (at < shown.size()) {
        const unsigned char byte = static_cast<unsigned char>(shown[at]);
        if (static_cast<unsigned char>(lowered(char(byte))) == first &&
            bytesMatchAt(shown, at, needle)) {
            ++count;
            at += needle.size();
            continue;
        }
        // A UTF-8 sequence's bytes are all above 0x7F, so a needle never starts inside one
        // except on its own lead byte; a CP949 character is stepped over whole.
        at += (!utf8 && isCp949Lead(byte) && at + 1 < shown.size()) ? 2 : 1;
    }
    return count;
}

std::vector<TextFinder::Span> TextFinder::matchesIn(QStringView text) const {
    std::vector<Span> spans;
    const qsizetype length = needle_.size();
    if (length == 0) return spans;
    qsizetype at = 0;
    while (at + length <= text.size()) {
        qsizetype i = 0;
        while (i < length && lowered(text[at + i].unicode()) == needle_[i].unicode()) ++i;
        if (i == length) {
            spans.push_back(Span{int(at), int(length)});
            at += length;
        } else {
            ++at;
        }
    }
    return spans;
}

}  // namespace quib
