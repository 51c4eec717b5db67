/*
 * Reads and writes CTCP DCC messages. The parsers take the body that starts with "DCC", split it
 * on plain spaces with takeFirstWord and takeLastWord, and check that the required words are
 * present. The builders format whole protocol lines through printLine, capping every received
 * piece with width(), so no line exceeds IrcServer::kLineCapacity. dccEndpointRefusal checks a
 * received address and port before any connect, and dccEndpointRefusalText gives the note for each
 * reason.
 */
#include "core/dcc/DccCtcp.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "core/dcc/DccAddress.h"
#include "core/platform/HostLookup.h"
#include "core/irc/FieldText.h"
#include "core/irc/IrcServer.h"

namespace quib {

namespace {

bool isSpace(char c) {
    // Only the space character separates words; a tab is part of a word.
    return c == ' ';
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The first word of `text` (after any spaces); `text` keeps what follows it.
std::string_view takeFirstWord(std::string_view& text) {
    text = trimSpaces(text);
    size_t end = 0;
    while (end < text.size() && !isSpace(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    text = trimSpaces(text.substr(end));
    return word;
}

// The last word of `text`; `text` keeps what comes before it.
std::string_view takeLastWord(std::string_view& text) {
    text = trimSpaces(text);
    size_t start = text.size();
    while (start > 0 && !isSpace(text[start - 1])) --start;
    const std::string_view word = text.substr(start);
    text = trimSpaces(text.substr(0, start));
    return word;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading digits, wrapping modulo 2^64 like any unsigned counter.
uint64_t leadingNumber(std::string_view text) {
    // For example, "12ab" gives 12 and "" gives 0.
    uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        value = value * 10u + uint64_t(c - '0');
    }
    return value;
}

// One protocol line, printf-style; received text only ever fills a "%.*s".
std::string printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printLine(const char* format, ...) {
    std::array<char, IrcServer::kLineCapacity> line;
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    // vsnprintf returns the length it would have written, so a longer line is cut to kLineCapacity
    // - 1 bytes, the last byte holding the NUL.
    if (formatted < 0) return {};
    return std::string(line.data(), std::min(size_t(formatted), line.size() - 1));
}

int width(std::string_view text) {
    // The cap keeps the int precision from going negative for a huge view, and keeps any one field
    // within the buffer.
    return int(std::min<size_t>(text.size(), IrcServer::kLineCapacity));
}

bool allDigits(std::string_view text) {
    // An empty word is not a number, so a missing field never passes as one.
    if (text.empty()) return false;
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

bool allZeros(std::string_view text) {
    // For example, "000" passes, while "", "0a" and "10" do not.
    return allDigits(text) && text.find_first_not_of('0') == std::string_view::npos;
}

// " <token>" for a line, or nothing.
std::string tokenSuffix(std::string_view token) {
    // The token is cut to 64 bytes.
    return token.empty() ? std::string() : " " + std::string(token.substr(0, 64));
}

// DCC RESUME and its ACCEPT: the name is always the word file.ext; port and position match.
std::string resumeLine(const char* request, std::string_view peerNick, std::string_view portText,
                       uint64_t position, std::string_view token) {
    const std::string suffix = tokenSuffix(token);
    return printLine(
        "PRIVMSG %.*s :\x01"
        "DCC %s file.ext %.*s %llu%s\x01\r\n",
        width(peerNick), peerNick.data(), request, width(portText), portText.data(),
        static_cast<unsigned long long>(position), suffix.c_str());
}

}  // namespace

std::string dccField(std::string_view text, size_t width) {
    // Fits the text into a field of `width` bytes with room for a NUL, cutting on a character
    // boundary.
    return std::string(text.substr(0, fitOnCharBoundary(text, width - 1)));
}

std::optional<DccChatRequest> parseDccChat(std::string_view body) {
    // The first two words are skipped without checking their text.
    takeFirstWord(body);  // DCC
    takeFirstWord(body);  // CHAT
    DccChatRequest request;
    request.argument = takeFirstWord(body);
    request.address = takeFirstWord(body);
    request.port = takeFirstWord(body);
    request.token = takeFirstWord(body);
    // The token is optional; the other three words must be there.
    if (request.argument.empty() || request.address.empty() || request.port.empty())
        return std::nullopt;
    return request;
}

std::optional<DccSendRequest> parseDccSend(std::string_view body) {
    DccSendRequest request;
    // The last four words as a request with a token: address, port, size, token.
    std::string_view rest = body;
    // Example: for `DCC SEND "my file.txt" 3232235521 5000 1234`, this reading gives the address
    // `file.txt"`. That is neither digits nor holds a ':', so no token is taken, and the plain
    // reading below gives size 1234, port 5000 and the name "my file.txt".
    const std::string_view token = takeLastWord(rest);
    const std::string_view size = takeLastWord(rest);
    const std::string_view port = takeLastWord(rest);
    const std::string_view address = takeLastWord(rest);
    const bool addressLike =
        allDigits(address) || address.find(':') != std::string_view::npos;
    // A port of only zeros belongs to a passive offer; any other port must be 1 to 65535.
    const bool portLike = allZeros(port) || (allDigits(port) && dccPortFromText(port));
    if (addressLike && portLike && allDigits(size) && !token.empty()) {
        request.token = token;
        takeLastWord(body);  // the token; the plain reading follows
    }
    request.size = takeLastWord(body);
    request.port = takeLastWord(body);
    request.address = takeLastWord(body);
    // The name is all the text between "DCC SEND" and the address, spaces included.
    if (takeFirstWord(body) != "DCC" || takeFirstWord(body) != "SEND") return std::nullopt;
    std::string_view name = body;
    // A closing quote is removed only when the name also opens with one.
    if (!name.empty() && name.front() == '"') {
        name.remove_prefix(1);
        if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    }
    request.fileName = name;
    if (name.empty() || request.address.empty() || request.port.empty() || request.size.empty())
        return std::nullopt;
    return request;
}

std::optional<DccResumeRequest> parseDccResume(std::string_view body) {
    DccResumeRequest request;
    takeFirstWord(body);  // DCC
    takeFirstWord(body);  // RESUME or ACCEPT
    {
        // "<name> 0 <position> <token>": a passive offer's.
        std::string_view rest = body;
        // Example: in "file.ext 0 1024 55" the port is "0", the position is all digits and a name
        // remains, so 55 is the token. In "file.ext 5000 1024" the port would read "file.ext", so
        // no token is taken.
        const std::string_view token = takeLastWord(rest);
        const std::string_view position = takeLastWord(rest);
        const std::string_view port = takeLastWord(rest);
        if (!rest.empty() && allZeros(port) && allDigits(position) && !token.empty()) {
            request.token = token;
            takeLastWord(body);
        }
    }
    const std::string_view position = takeLastWord(body);
    request.port = takeLastWord(body);
    // What is left is the file name, which must be there even though it is not used.
    if (body.empty() || request.port.empty() || position.empty() || !isDigit(position.front()))
        return std::nullopt;
    request.position = leadingNumber(position);
    return request;
}

DccEndpointRefusal dccEndpointRefusal(std::string_view addressText, std::string_view portText,
                                      bool hasToken, const IpAddress& ours) {
    using R = DccEndpointRefusal;
    const std::optional<uint16_t> port = dccPortFromText(portText);
    // The port is not 1 to 65535. Only zeros ("0", "000") mean a passive offer, which is accepted
    // only with a token. Anything else, such as "70000" or "abc", is BadPort.
    if (!port) {
        size_t digits = 0;
        while (digits < portText.size() && isDigit(portText[digits])) ++digits;
        const bool zero = digits > 0 && leadingNumber(portText.substr(0, digits)) == 0;
        // A passive offer: we listen, and the peer connects to us.
        if (zero) return hasToken ? R::None : R::NoPort;
        return R::BadPort;
    }
    if (*port < 1024) return R::LowPort;
    const std::optional<IpAddress> given = dccIpFromText(addressText);
    if (!given) return R::BadAddress;
    // An address that asIPv4 cannot read is judged by its IPv6 bytes.
    if (!given->asIPv4()) {
        const auto& b = given->ipv6;
        if (*given == IpAddress::anyIPv6()) return R::Unspecified;
        // Loopback is refused only when our own address is not loopback, so two clients on one
        // machine can still meet there.
        if (given->isLoopback() && !ours.isLoopback()) return R::Loopback;
        if (b[0] == 0xFF) return R::Multicast;
        // fe80::/10: the first byte is FE and the top two bits of the second are 10.
        if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return R::LinkLocal;
        return R::None;
    }
    const uint32_t address = *given->asIPv4();
    const uint32_t firstOctet = address >> 24;
    if (firstOctet == 0) return R::ThisNetwork;
    if (firstOctet == 127 && !ours.isLoopback()) return R::Loopback;
    if (address == 0xFFFFFFFFu) return R::Broadcast;
    if ((address >> 28) == 0xE) return R::Multicast;
    return R::None;
}

const char* dccEndpointRefusalText(DccEndpointRefusal refusal) {
    switch (refusal) {
        case DccEndpointRefusal::None:
            // None has no note; callers get an empty string.
            return "";
        case DccEndpointRefusal::NoPort:
            return "포트가 0입니다.";
        case DccEndpointRefusal::BadPort:
            return "포트가 1~65535의 숫자가 아닙니다.";
        case DccEndpointRefusal::LowPort:
            return "1024보다 낮은 포트는 시스템의 서버가 쓰는 곳입니다.";
        case DccEndpointRefusal::ThisNetwork:
            return "0.x.x.x 주소로는 연결할 수 없습니다.";
        case DccEndpointRefusal::Loopback:
            return "이 컴퓨터 자신(127.x.x.x, ::1)을 가리키는 주소입니다.";
        case DccEndpointRefusal::Multicast:
            return "멀티캐스트 주소입니다.";
        case DccEndpointRefusal::Broadcast:
            return "브로드캐스트 주소입니다.";
        case DccEndpointRefusal::Unspecified:
            return ":: 주소로는 연결할 수 없습니다.";
        case DccEndpointRefusal::LinkLocal:
            return "링크 로컬(fe80::/10) 주소입니다.";
        case DccEndpointRefusal::BadAddress:
            return "IPv6 주소가 아닙니다.";
    }
    return "";
}

std::optional<DccRejectRequest> parseDccReject(std::string_view body) {
    if (takeFirstWord(body) != "DCC" || takeFirstWord(body) != "REJECT") return std::nullopt;
    DccRejectRequest request;
    request.kind = takeFirstWord(body);
    std::string_view argument = body;
    // Quotes are removed only when they are at both ends. For example, `DCC REJECT SEND "a b.txt"`
    // gives kind SEND and argument a b.txt.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    request.argument = argument;
    if (request.kind.empty() || request.argument.empty()) return std::nullopt;
    return request;
}

std::string dccChatNotice(std::string_view peerNick, const IpAddress& ownAddress) {
    // The notice shows the address in readable form (dotted IPv4 or IPv6 text), unlike the CTCP
    // offer.
    const std::string shown = formatIpAddress(ownAddress);
    return printLine("NOTICE %.*s :DCC Chat (%s)\r\n", width(peerNick), peerNick.data(),
                     shown.c_str());
}

std::string dccChatRequest(std::string_view peerNick, const IpAddress& ownAddress, uint16_t port,
                           std::string_view token) {
    // Decimal IPv4 or IPv6 text; a passive offer passes port 0 and a token.
    const std::string address = dccAddressText(ownAddress);
    const std::string suffix = tokenSuffix(token);
    return printLine(
        "PRIVMSG %.*s :\x01"
        "DCC CHAT chat %s %u%s\x01\r\n",
        width(peerNick), peerNick.data(), address.c_str(), unsigned(port), suffix.c_str());
}

std::string dccSendNotice(std::string_view peerNick, std::string_view shortName,
                          const IpAddress& ownAddress) {
    const std::string shown = formatIpAddress(ownAddress);
    return printLine("NOTICE %.*s :DCC Send %.*s (%s)\r\n", width(peerNick), peerNick.data(),
                     width(shortName), shortName.data(), shown.c_str());
}

std::string dccSendRequest(std::string_view peerNick, std::string_view shortName,
                           const IpAddress& ownAddress, uint16_t port, uint64_t fileSize,
                           std::string_view token) {
    const std::string address = dccAddressText(ownAddress);
    const std::string suffix = tokenSuffix(token);
    // Quotes are added only when the name has a space, matching the quote stripping in
    // parseDccSend.
    const char* quote = shortName.find(' ') != std::string_view::npos ? "\"" : "";
    return printLine(
        "PRIVMSG %.*s :\x01"
        "DCC SEND %s%.*s%s %s %u %llu%s\x01\r\n",
        width(peerNick), peerNick.data(), quote, width(shortName), shortName.data(), quote,
        address.c_str(), unsigned(port), static_cast<unsigned long long>(fileSize),
        suffix.c_str());
}

std::string dccResumeRequest(std::string_view peerNick, std::string_view portText,
                             uint64_t position, std::string_view token) {
    // RESUME and ACCEPT share one format: the name is always file.ext, and the port and position
    // are those of the transfer.
    return resumeLine("RESUME", peerNick, portText, position, token);
}

std::string dccAcceptReply(std::string_view peerNick, std::string_view portText, uint64_t position,
                           std::string_view token) {
    return resumeLine("ACCEPT", peerNick, portText, position, token);
}

std::string dccRejectSend(std::string_view peerNick, std::string_view fileName) {
    // Quoted under the same rule as the SEND offer.
    const char* quote = fileName.find(' ') != std::string_view::npos ? "\"" : "";
    return printLine(
        "NOTICE %.*s :\x01"
        "DCC REJECT SEND %s%.*s%s\x01\r\n",
        width(peerNick), peerNick.data(), quote, width(fileName), fileName.data(), quote);
}

std::string dccRejectChat(std::string_view peerNick) {
    return printLine(
        "NOTICE %.*s :\x01"
        "DCC REJECT CHAT chat\x01\r\n",
        width(peerNick), peerNick.data());
}

}  // namespace quib
