#include "platform/Cp949.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace quib::cp949 {

namespace {
bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

QString toUnicode(std::string_view bytes) {
    // Most protocol text is ASCII; skip the converter for it.
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder decoder("windows-949");
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string fromUnicode(QStringView text) {
    QStringEncoder encoder("windows-949", QStringConverter::Flag::ConvertInvalidToNull);
    std::string out;
    out.reserve(size_t(text.size()) * 2);
    // Encode one code point at a time so that a character the code page cannot hold becomes a
    // single "?" instead of the converter's replacement.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() &&
                       text[i + 1].isLowSurrogate())
                          ? 2
                          : 1;
        QStringView one = text.mid(i, n);
        i += n;
        if (n == 1 && one[0].unicode() < 0x80) {
            out.push_back(char(one[0].unicode()));
            continue;
        }
        QByteArray bytes = encoder.encode(one);
        if (encoder.hasError() || bytes.isEmpty() || bytes.contains('\0')) {
            encoder.resetState();
            out.push_back('?');
        } else {
            out.append(bytes.constData(), size_t(bytes.size()));
        }
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    return fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace quib::cp949
