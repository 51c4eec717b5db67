/*
 * Scans shown text for words beginning with a scheme and returns each link's UTF-16 span and the
 * URL to open. A link runs to the first ending character, then loses trailing punctuation and
 * unbalanced closing brackets.
 */
#include "core/channel/LinkFinder.h"

namespace quib {

namespace {

constexpr QStringView kSchemes[] = {u"http://", u"https://", u"ftp://", u"www."};

bool endsLink(QChar c) {
    const char16_t u = c.unicode();
    return u <= 0x20 || u >= 0x7F || u == '<' || u == '>' || u == '"';
}

bool startsWord(QStringView text, qsizetype at) {
    if (at == 0) return true;
    const QChar before = text[at - 1];
    return !before.isLetterOrNumber() && before != u'.' && before != u'/';
}

}  // namespace

std::vector<LinkSpan> LinkFinder::find(QStringView text) {
    std::vector<LinkSpan> links;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype schemeLength = 0;
        if (startsWord(text, at))
            for (QStringView scheme : kSchemes)
                if (text.mid(at).startsWith(scheme, Qt::CaseInsensitive)) {
                    schemeLength = scheme.size();
                    break;
                }
        if (schemeLength == 0) {
            ++at;
            continue;
        }
        qsizetype end = at + schemeLength;
        while (end < text.size() && !endsLink(text[end])) ++end;
        // Punctuation that closes the sentence, and a bracket that closes one opened before.
        while (end > at + schemeLength) {
            const QChar last = text[end - 1];
            if (QStringView(u".,;:!?'").contains(last)) {
                --end;
            } else if (last == u')' &&
                       text.mid(at, end - at).count(u'(') < text.mid(at, end - at).count(u')')) {
                --end;
            } else {
                break;
            }
        }
        if (end > at + schemeLength) {
            QString url = text.mid(at, end - at).toString();
            if (schemeLength == 4) url.prepend(QStringLiteral("http://"));
            links.push_back(LinkSpan{int(at), int(end - at), url});
        }
        at = end;
    }
    return links;
}

}  // namespace quib
