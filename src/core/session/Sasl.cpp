/*
 * Builds the SASL PLAIN payload, splits its base64 into AUTHENTICATE lines, and checks a
 * comma-separated mechanism list; none of these functions keeps any state between calls.
 */
#include "core/session/Sasl.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

namespace quib::sasl {

std::string plainPayload(std::string_view accountUtf8, std::string_view passwordUtf8) {
    std::string payload;
    payload.reserve(accountUtf8.size() + passwordUtf8.size() + 2);
    payload += '\0';
    payload += accountUtf8;
    payload += '\0';
    payload += passwordUtf8;
    return payload;
}

std::vector<std::string> authenticateLines(std::string_view payload) {
    const QByteArray encoded = QByteArray(payload.data(), qsizetype(payload.size())).toBase64();
    const std::string_view text(encoded.constData(), size_t(encoded.size()));
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size(); at += kPieceBytes)
        lines.push_back("AUTHENTICATE " + std::string(text.substr(at, kPieceBytes)) + "\r\n");
    // An exact multiple of 400 includes zero: an empty payload gives no pieces and sends only the
    // "+" line, while an 800-byte base64 text gives two pieces and then "+".
    if (text.size() % kPieceBytes == 0) lines.push_back("AUTHENTICATE +\r\n");
    return lines;
}

bool offers(std::string_view capabilityValue, std::string_view mechanism) {
    if (capabilityValue.empty()) return true;
    while (!capabilityValue.empty()) {
        const size_t comma = capabilityValue.find(',');
        const std::string_view item = capabilityValue.substr(0, comma);
        // Items compare case-insensitively over their whole length, so "plain" matches "PLAIN" but
        // "PLAIN-X" does not.
        if (item.size() == mechanism.size() &&
            std::equal(item.begin(), item.end(), mechanism.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            }))
            return true;
        // Without this break, npos + 1 wraps to 0, so remove_prefix would remove nothing and the
        // loop would test the last item forever.
        if (comma == std::string_view::npos) break;
        capabilityValue.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace quib::sasl
