// A DCC peer's bytes: the CTCP offer parsing (CHAT, SEND, RESUME and ACCEPT bodies, the
// endpoint check, the record fields), the name an offered file is stored under, and the chat's
// line cutting.  Every word parsed lies inside the body; the stored name stays one name inside
// the download folder, within the file system's length, and reads as UTF-8 when the offer's
// did; the chat hands on every byte it received, in order, in lines of bounded length; the
// server's cutting hands on only whole CR LF lines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "core/channel/DisplayEncoding.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccFileName.h"
#include "core/irc/LineSplitter.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    if (auto chat = parseDccChat(body)) {
        FUZZ_CHECK(inside(chat->argument, body) && inside(chat->address, body) &&
                   inside(chat->port, body) && inside(chat->token, body));
        (void)dccEndpointRefusal(chat->address, chat->port, !chat->token.empty(),
                                 IpAddress::fromIPv4(0x7F000001));
    }
    if (auto send = parseDccSend(body)) {
        FUZZ_CHECK(inside(send->fileName, body) && inside(send->address, body) &&
                   inside(send->port, body) && inside(send->size, body) &&
                   inside(send->token, body));
        (void)dccEndpointRefusal(send->address, send->port, true, IpAddress{});
    }
    if (auto resume = parseDccResume(body))
        FUZZ_CHECK(inside(resume->port, body) && inside(resume->token, body));
    if (auto reject = parseDccReject(body))
        FUZZ_CHECK(inside(reject->kind, body) && inside(reject->argument, body));
    {
        const std::string stored = confinedFileName(body);
        FUZZ_CHECK(!stored.empty() && stored.find_first_not_of('.') != std::string::npos);
        FUZZ_CHECK(stored.find_first_of("/\\") == std::string::npos);
        for (unsigned char c : stored) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        const QString text = receivedNameText(stored);
        FUZZ_CHECK(size_t(text.toUtf8().size()) <= kMaxStoredNameBytes);
        FUZZ_CHECK(!text.contains(QLatin1Char('/')));
        // A UTF-8 name stays UTF-8 however it was cut (unless the cut left only ASCII).
        const bool ascii = std::all_of(stored.begin(), stored.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (DisplayEncoding::showAsUtf8(body) && !ascii)
            FUZZ_CHECK(DisplayEncoding::showAsUtf8(stored));
    }
    for (size_t width : {size_t(1), size_t(6), size_t(21), size_t(256)}) {
        const std::string field = dccField(body, width);
        FUZZ_CHECK(field.size() < width);
        FUZZ_CHECK(field.find('\0') == std::string::npos);
        FUZZ_CHECK(body.substr(0, field.size()) == field);
    }

    // The first byte chooses the read size.
    const size_t chunk = size == 0 ? 1 : size_t(data[0] % 64) + 1;
    constexpr size_t kCapacity = 64;
    std::string delivered;
    LineSplitter chat(LineSplitter::LineEnd::Lf, LineSplitter::Overlong::Deliver, kCapacity,
                      {[&](std::string_view line) {
                           FUZZ_CHECK(!line.empty() && line.size() <= kCapacity);
                           delivered.append(line);
                       },
                       nullptr});
    size_t dropped = 0;
    std::string serverLines;
    LineSplitter server(LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop, kCapacity,
                        {[&](std::string_view line) {
                             FUZZ_CHECK(line.size() >= 2 && line.size() <= kCapacity);
                             FUZZ_CHECK(line.substr(line.size() - 2) == "\r\n");
                             serverLines.append(line);
                         },
                         [&](size_t bytes) { dropped += bytes; }});
    for (size_t at = 0; at < size; at += chunk) {
        chat.feed(body.data() + at, std::min(chunk, size - at));
        server.feed(body.data() + at, std::min(chunk, size - at));
    }
    chat.finish();
    FUZZ_CHECK(delivered == body);
    FUZZ_CHECK(serverLines.size() + dropped + server.pendingBytes() <= size);
    return 0;
}
