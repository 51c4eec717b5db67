#pragma once
// The CTCP side of DCC: the four requests a peer sends, taken apart into record fields, and the
// lines that our own offers and replies put on the wire.  Plain text rules, shared by chat and
// file transfer.  Bodies are the CTCP text without its \x01 bytes ("DCC SEND name 1 2 3").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/IpAddress.h"

namespace quib {

// Widths of a record's text fields, NUL included: a received field keeps at most width - 1
// bytes.  The record's old widths, except the size: ten digits would cut the size of a file
// over 9.3 GB, and transfers count in 64 bits, so the size keeps up to 20 digits.
namespace DccFieldWidth {
constexpr size_t Nick = 64;
constexpr size_t Argument = 512;  // the chat word or a file name
constexpr size_t Address = 64;
constexpr size_t Port = 6;
constexpr size_t Size = 21;
}  // namespace DccFieldWidth

// A received field as a record keeps it: at most width - 1 bytes, ending before any NUL byte
// and never inside a double-byte character.
std::string dccField(std::string_view text, size_t width);

// The words of a request, whole as received (the record cuts them to their widths).
// A passive (reverse) offer carries port 0 and a token; the side that listens answers with the
// same request, its own address and port, and the token.
struct DccChatRequest {
    std::string_view argument;
    std::string_view address;
    std::string_view port;
    std::string_view token;  // empty when none follows the port
};
struct DccSendRequest {
    std::string_view fileName;  // spaces kept; surrounding double quotes dropped
    std::string_view address;
    std::string_view port;
    std::string_view size;
    std::string_view token;
};
// DCC RESUME and DCC ACCEPT: the file name is not used; records are matched by port and position
// (and the token of a passive offer).
struct DccResumeRequest {
    std::string_view port;
    uint64_t position = 0;
    std::string_view token;
};

// "DCC CHAT <argument> <address> <port> [<token>]"; a run of spaces counts as one.  Nothing when
// a word is missing.
std::optional<DccChatRequest> parseDccChat(std::string_view body);
// "DCC SEND <file name> <address> <port> <size> [<token>]", taken apart from the end because the
// name may hold spaces.  The last word is read as a token when the words before it are a number
// or IPv6 text, a port number (0 for a passive offer) and a size: taken as a plain offer, such
// an address would be a 0.0.x.x one, which is never connected to.  Nothing when a word is
// missing.
std::optional<DccSendRequest> parseDccSend(std::string_view body);
// "DCC RESUME|ACCEPT <file name> <port> <position> [<token>]", also from the end (some clients
// send the real name, quoted, spaces and all); the token is read when the port is 0.  Nothing
// when a word is missing or the position is not a number.
std::optional<DccResumeRequest> parseDccResume(std::string_view body);

// Why a peer's offer is not answered, if it is not.  An offer makes us connect where it says,
// so a stranger must not point us at this machine's own services, at multicast or broadcast,
// or at the low ports where servers of the system live.
enum class DccEndpointRefusal {
    None,
    NoPort,       // port 0 without a token
    BadPort,      // not a number from 1 to 65535
    LowPort,      // below 1024
    ThisNetwork,  // 0.0.0.0/8
    Loopback,     // 127.0.0.0/8 or ::1, unless our own server connection is on loopback too
    Multicast,    // 224.0.0.0/4, ff00::/8
    Broadcast,    // 255.255.255.255
    Unspecified,  // ::
    LinkLocal,    // fe80::/10
    BadAddress,   // text with a ':' that is no IPv6 address
};
// addressText and portText as the offer carries them; hasToken: a word follows the port (a
// passive offer's token: port 0 with a token is a passive offer, which makes us listen, not
// connect); ours: the local address of the server connection (IrcServer::localIpAddress).
// A v4-mapped IPv6 address is judged as the IPv4 address it stands for.
DccEndpointRefusal dccEndpointRefusal(std::string_view addressText, std::string_view portText,
                                      bool hasToken, const IpAddress& ours);
// What the status window says about a refusal (UTF-8; empty for None).
const char* dccEndpointRefusalText(DccEndpointRefusal refusal);

// "DCC REJECT <SEND|CHAT> <argument>": the peer will not take our offer.  The argument is a
// file name (surrounding double quotes dropped) or the chat word.  Nothing when a word is
// missing.
struct DccRejectRequest {
    std::string_view kind;
    std::string_view argument;
};
std::optional<DccRejectRequest> parseDccReject(std::string_view body);

// The lines of our own offers and replies, each with its CR LF, to go out one by one through
// IrcServer::sendLine.  Nicks and names are record fields (bounded).  An address goes out as
// a number (IPv4) or as text (IPv6).  A token (passive offers and their answers) follows the
// port, or the size for a file; empty: none.
std::string dccChatNotice(std::string_view peerNick, const IpAddress& ownAddress);
std::string dccChatRequest(std::string_view peerNick, const IpAddress& ownAddress, uint16_t port,
                           std::string_view token = {});
std::string dccSendNotice(std::string_view peerNick, std::string_view shortName,
                          const IpAddress& ownAddress);
// A name with spaces is quoted.
std::string dccSendRequest(std::string_view peerNick, std::string_view shortName,
                           const IpAddress& ownAddress, uint16_t port, uint64_t fileSize,
                           std::string_view token = {});
std::string dccResumeRequest(std::string_view peerNick, std::string_view portText,
                             uint64_t position, std::string_view token = {});
std::string dccAcceptReply(std::string_view peerNick, std::string_view portText, uint64_t position,
                           std::string_view token = {});
// Our no to a peer's offer, as a CTCP reply: "NOTICE nick :\x01DCC REJECT SEND <file>\x01" (a
// name with spaces quoted) and "NOTICE nick :\x01DCC REJECT CHAT chat\x01".
std::string dccRejectSend(std::string_view peerNick, std::string_view fileName);
std::string dccRejectChat(std::string_view peerNick);

}  // namespace quib
