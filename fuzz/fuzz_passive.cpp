// Peers' DCC requests against our own open offers, passive ones (waiting for the peer to
// listen and answer with our token) and plain ones: the answers, resumes, accepts and rejects
// a peer may send, and new offers among them.  Each input line is one request: its first byte
// chooses the command (CHAT, SEND, RESUME, ACCEPT, REJECT) and the nick it comes from (one of
// ours, another case of it, a stranger, or none), the rest is the request's body.  Every
// address in a body is made a 127.0.0.0/8 one before it is handed on, so whatever the fuzzer
// writes, nothing here could point a connection elsewhere.  After every request: only an
// answer with our token from our peer's nick reaches our offer, and it connects only to
// loopback; a resume or an accept finds only an offer of ours; every line we send is one whole
// protocol line to a nick; offers waiting for the user stay bounded.
#include <QCoreApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DCCSock.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccOffers.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/platform/Cp949.h"
#include "support/RecordingIrcServer.h"

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_passive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A loopback address as the offers carry it: 127.0.0.0/8 read as a number.
bool isLoopbackNumber(std::string_view text) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return (value >> 24) == 127;
}

// The body with the word a parser would take as the address replaced by a loopback one.
std::string withLoopbackAddress(std::string body) {
    std::string_view address;
    if (const auto chat = quib::parseDccChat(body)) address = chat->address;
    if (const auto send = quib::parseDccSend(body)) address = send->address;
    if (address.empty() || isLoopbackNumber(address)) return body;
    const size_t at = size_t(address.data() - body.data());
    body.replace(at, address.size(), "2130706433");
    return body;
}

class Opener : public quib::DccWindowOpener {
public:
    bool openChat(quib::DCCSock& record) override { return check(record); }
    bool askChat(quib::DCCSock& record) override { return check(record); }
    bool openTransfer(quib::DCCSock& record) override { return check(record); }
    bool resumeRequested(quib::DCCSock& record, uint64_t) override {
        // Only our file offer to the nick that asks.
        FUZZ_CHECK(record.kind == "SSND" && quib::cp949::equalsIgnoringCase(record.peerNick, from));
        return true;
    }
    void resumeAccepted(quib::DCCSock& record) override { FUZZ_CHECK(record.kind == "SEND"); }
    bool offerRejected(quib::DCCSock& record) override {
        FUZZ_CHECK(record.kind == "SSND" || record.kind == "SCHT");
        return true;
    }
    bool passiveAnswered(quib::DCCSock& record) override {
        // Only our own passive offers, answered with their token by their peer.
        FUZZ_CHECK((record.kind == "SSND" && record.token == "t55") ||
                   (record.kind == "SCHT" && record.token == "t66"));
        FUZZ_CHECK(isLoopbackNumber(record.peerAddress));
        return true;
    }
    bool autoAccept() const override { return accept; }

    bool check(const quib::DCCSock& record) {
        FUZZ_CHECK(!record.peerNick.empty());
        FUZZ_CHECK(record.kind == "CHAT" || record.kind == "SEND");
        FUZZ_CHECK(record.peerAddress.empty() || isLoopbackNumber(record.peerAddress) ||
                   record.peerAddress.find(':') != std::string::npos);
        return true;
    }
    bool accept = false;
    std::string from;  // the nick of the request being handled
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    ensureApplication();
    test::RecordingIrcServer server("me", 0x7F000001);
    DccConnectionList records;
    LineStore statusLog;
    int32_t ids = 0;
    Opener opener;
    opener.accept = size > 0 && (data[0] & 1);
    DccOffers offers({server, records, [&ids] { return ids++; }, statusLog}, opener);
    auto ours = [&](const char* kind, const char* nick, const char* token, const char* port) {
        DCCSock& record = records.add(ids++);
        record.kind = kind;
        record.peerNick = nick;
        record.token = token;
        record.peerPort = port;
        record.offerSettled = false;
    };
    ours("SSND", "bob", "t55", "");
    ours("SCHT", "bob", "t66", "");
    ours("SSND", "carol", "", "15090");

    static const char* const kCommands[] = {"CHAT", "SEND", "RESUME", "ACCEPT", "REJECT"};
    static const char* const kNicks[] = {"bob", "BOB", "carol", "eve", ""};
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const uint8_t choice = uint8_t(line[0]);
        const std::string command = kCommands[choice % 5];
        const std::string nick = kNicks[(choice / 5) % 5];
        const std::string body = withLoopbackAddress("DCC " + command + " " + line.substr(1));
        opener.from = nick;
        if (command == "CHAT") offers.OnDccChatOffer(nick, body);
        if (command == "SEND") offers.OnDccSendOffer(nick, body);
        if (command == "RESUME") offers.OnDccResume(nick, body);
        if (command == "ACCEPT") offers.OnDccAccept(nick, body);
        if (command == "REJECT") offers.OnDccReject(nick, body);

        for (const std::string& sent : server.lines) {
            FUZZ_CHECK(sent.size() >= 2 && sent.size() <= 512);
            FUZZ_CHECK(sent.substr(sent.size() - 2) == "\r\n");
            FUZZ_CHECK(sent.substr(0, sent.size() - 2).find_first_of(std::string("\r\n\0", 3)) ==
                       std::string::npos);
            FUZZ_CHECK(sent.rfind("PRIVMSG  ", 0) != 0 && sent.rfind("NOTICE  ", 0) != 0);
        }
        server.lines.clear();
        // Offers that wait for the user's answer are bounded; accepted at once they are the
        // user's choice.
        if (!opener.accept)
            FUZZ_CHECK(records.matching([](const DCCSock&) { return true; }).size() <=
                       3 + DccOffers::kMaxPrompts);
    }
    return 0;
}
