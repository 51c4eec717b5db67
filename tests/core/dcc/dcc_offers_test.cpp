// The four CTCP DCC requests a peer sends, taken apart into records or matched to ours, and the
// lines our offers and replies put on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccOffers.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/platform/HostLookup.h"
#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class RecordingOpener : public DccWindowOpener {
public:
    bool openChat(DCCSock& record) override {
        calls.push_back("chat " + record.kind + " " + std::to_string(record.id));
        return opens;
    }
    bool openTransfer(DCCSock& record) override {
        calls.push_back("transfer " + record.kind + " " + std::to_string(record.id));
        return opens;
    }
    void resumeRequested(DCCSock& record, uint64_t position) override {
        calls.push_back("resume " + std::to_string(record.id) + " " + std::to_string(position));
    }
    void resumeAccepted(DCCSock& record) override {
        calls.push_back("accepted " + std::to_string(record.id));
    }
    std::vector<std::string> calls;
    bool opens = true;
};

// A MainSock without a socket (its lines pile up in pendingOutput) with the offer handling
// installed, as the main window does.
class Offers {
public:
    Offers() { h.dccService.setOfferHandler(&offers); }
    ~Offers() { h.dccService.setOfferHandler(nullptr); }

    MainSockHarness h;
    RecordingOpener opener;
    DccOffers offers{DccOfferContext{h.sock, h.dccService.records(),
                                     [this] { return h.dccService.nextId(); }, h.statusLog},
                     opener};
};

// Every field of every record, oldest first.
std::string records(const DccConnectionList& list) {
    std::string out;
    for (int32_t id = 0; id < 10; ++id) {
        const DCCSock* r = list.findById(id);
        if (!r) continue;
        out += std::to_string(r->id) + " " + r->kind + "|" + r->argument + "|" + r->peerAddress +
               "|" + r->peerPort + "|" + r->sizeText + "|" + r->peerNick + "|" +
               (r->offerSettled ? "settled" : "open") + "|" +
               (r->awaitingAccept ? "awaiting" : "-") + "|" + std::to_string(r->resumePosition) +
               ";";
    }
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += part + ";";
    return out;
}

struct Existing {
    const char* kind;
    const char* port;
    uint64_t resumePosition;
    bool offerSettled;
    bool awaitingAccept;
};

struct Request {
    const char* command;  // CHAT SEND RESUME ACCEPT
    std::string nick;
    std::string body;
};

void deliver(DccOfferHandler& handler, const Request& request) {
    const std::string command = request.command;
    if (command == "CHAT") handler.OnDccChatOffer(request.nick, request.body);
    if (command == "SEND") handler.OnDccSendOffer(request.nick, request.body);
    if (command == "RESUME") handler.OnDccResume(request.nick, request.body);
    if (command == "ACCEPT") handler.OnDccAccept(request.nick, request.body);
}

TEST(DccOffers, RequestsBecomeRecordsOrFindTheirs) {
    const std::string longNick = "n" + repeat(k("한"), 40);    // 81 bytes
    const std::string longName = "ab" + repeat(k("한"), 300);  // 602 bytes
    const std::string longAddress = repeat("1", 70);
    struct Case {
        const char* what;
        std::vector<Existing> existing;
        std::vector<Request> requests;
        std::string records;
        std::string opened;
        std::string sent;
        int statusLines;
    };
    const Case cases[] = {
        {"send with a spaced name",
         {},
         {{"SEND", "bob", "DCC SEND my file.txt 3232235777 5000 1024"}},
         "0 SEND|my file.txt|3232235777|5000|1024|bob|settled|awaiting|0;",
         "transfer SEND 0;",
         "",
         0},
        {"send with a quoted name",
         {},
         {{"SEND", "bob", "DCC SEND \"my file.txt\" 3232235777 5000 1024"}},
         "0 SEND|my file.txt|3232235777|5000|1024|bob|settled|awaiting|0;",
         "transfer SEND 0;",
         "",
         0},
        {"send of a file over 4 GiB keeps its size",
         {},
         {{"SEND", "bob", "DCC SEND big.iso 2130706433 5000 5000000000"}},
         "0 SEND|big.iso|2130706433|5000|5000000000|bob|settled|awaiting|0;",
         "transfer SEND 0;",
         "",
         0},
        {"chat from an address above 2147483647",
         {},
         {{"CHAT", "bob", "DCC CHAT chat 3232235777 5001"}},
         "0 CHAT|chat|3232235777|5001||bob|settled|-|0;",
         "chat CHAT 0;",
         "",
         0},
        {"chat with runs of spaces",
         {},
         {{"CHAT", "bob", "DCC  CHAT   CHAT   2130706433     5001"}},
         "0 CHAT|CHAT|2130706433|5001||bob|settled|-|0;",
         "chat CHAT 0;",
         "",
         0},
        {"an address that wraps to 0 past 32 bits is refused",
         {},
         {{"CHAT", "bob", "DCC CHAT chat 4294967296 5001"}},
         "",
         "",
         "",
         1},
        {"an address that wraps to 1 past 32 bits is kept as received",
         {},
         {{"CHAT", "bob", "DCC CHAT chat 4294967297 5001"}},
         "0 CHAT|chat|4294967297|5001||bob|settled|-|0;",
         "chat CHAT 0;",
         "",
         0},
        {"address 0, port 0 and ports above 65535 are refused",
         {},
         {{"SEND", "bob", "DCC SEND f 0 5000 1"},
          {"CHAT", "bob", "DCC CHAT chat 2130706433 0"},
          {"CHAT", "bob", "DCC CHAT chat 2130706433 65536"},
          {"CHAT", "bob", "DCC CHAT chat 2130706433 500012"}},
         "",
         "",
         "",
         4},
        {"missing words are ignored",
         {{"SSND", "15090", 0, false, false}, {"SEND", "5000", 100, true, true}},
         {{"CHAT", "bob", "DCC CHAT chat 2130706433"},
          {"CHAT", "bob", "DCC CHAT"},
          {"SEND", "bob", "DCC SEND file 2130706433 5000"},
          {"SEND", "bob", "DCC SEND 2130706433 5000 12"},
          {"SEND", "bob", "DCC SEND \"\" 2130706433 5000 12"},
          {"RESUME", "bob", "DCC RESUME 15090 100"},
          {"RESUME", "bob", "DCC RESUME file.ext 15090 x"},
          {"ACCEPT", "bob", "DCC ACCEPT 5000 100"}},
         "0 SSND|||15090|||open|-|0;1 SEND|||5000|||settled|awaiting|100;",
         "",
         "",
         0},
        {"over-long fields are cut on a character boundary",
         {},
         {{"SEND", longNick, "DCC SEND " + longName + " " + longAddress + " 5000 12"}},
         "0 SEND|" + longName.substr(0, 510) + "|" + repeat("1", 63) + "|5000|12|" +
             longNick.substr(0, 63) + "|settled|awaiting|0;",
         "transfer SEND 0;",
         "",
         0},
        {"two resumes for one offer: the first picks it",
         {{"SCHT", "", 0, true, false}, {"SSND", "15090", 0, false, false}},
         {{"RESUME", "bob", "DCC RESUME file.ext 15090 1000"},
          {"RESUME", "bob", "DCC RESUME file.ext 15090 1000"}},
         "0 SCHT||||||settled|-|0;1 SSND|||15090|||settled|-|0;",
         "resume 1 1000;",
         "PRIVMSG bob :\x01"
         "DCC ACCEPT file.ext 15090 1000\x01\r\n",
         0},
        {"a resume naming the real file, quoted, spaces and all",
         {{"SSND", "15090", 0, false, false}},
         {{"RESUME", "bob", "DCC RESUME \"my file.txt\" 15091 6000000000"}},
         "0 SSND|||15090|||settled|-|0;",
         "resume 0 6000000000;",
         "PRIVMSG bob :\x01"
         "DCC ACCEPT file.ext 15091 6000000000\x01\r\n",
         0},
        {"a resume without an open offer is ignored",
         {{"SSND", "15090", 0, true, false}},
         {{"RESUME", "bob", "DCC RESUME file.ext 15090 1000"}},
         "0 SSND|||15090|||settled|-|0;",
         "",
         "",
         0},
        {"an accept matching port and position",
         {{"SEND", "5000", 1000, true, true}, {"SEND", "5001", 5000000000, true, true}},
         {{"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 1000"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 5001 5000000000"}},
         "0 SEND|||5000|||settled|-|1000;1 SEND|||5001|||settled|-|5000000000;",
         "accepted 0;accepted 1;",
         "",
         0},
        {"an accept with another position or port matches nothing",
         {{"SEND", "5000", 1000, true, true}},
         {{"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 999"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 05000 1000"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 5294967296"}},
         "0 SEND|||5000|||settled|awaiting|1000;",
         "",
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offers o;
        for (const Existing& e : c.existing) {
            DCCSock& record = o.h.dccService.records().add(o.h.dccService.nextId());
            record.kind = e.kind;
            record.peerPort = e.port;
            record.resumePosition = e.resumePosition;
            record.offerSettled = e.offerSettled;
            record.awaitingAccept = e.awaitingAccept;
        }
        for (const Request& request : c.requests) deliver(o.offers, request);
        EXPECT_EQ(records(o.h.dccService.records()), c.records);
        EXPECT_EQ(join(o.opener.calls), c.opened);
        EXPECT_EQ(o.h.sock.pendingOutput(), c.sent);
        EXPECT_EQ(int(o.h.statusLines().size()), c.statusLines) << o.h.statusText();
    }
}

TEST(DccOffers, ARefusedOfferSaysWhyInTheStatusWindow) {
    Offers o;
    o.offers.OnDccChatOffer("bob", "DCC CHAT chat 2130706433 0");
    ASSERT_EQ(o.h.statusLines().size(), 1u);
    const std::string line = o.h.statusLines().front();
    EXPECT_NE(line.find("bob"), std::string::npos) << line;
    EXPECT_NE(line.find(k("포트(0)")), std::string::npos) << line;
    EXPECT_TRUE(o.h.dccService.records().empty());
}

TEST(DccOffers, ReceivedAddressesConvertToTheirDottedForm) {
    const struct {
        const char* text;
        const char* dotted;
    } cases[] = {
        {"3232235777", "192.168.1.1"},     {"2130706433", "127.0.0.1"},
        {"4294967295", "255.255.255.255"}, {"4294967297", "0.0.0.1"},
        {"3232235777x", "192.168.1.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDottedAddress(dccAddressFromText(c.text)), c.dotted) << c.text;
    EXPECT_EQ(dccPortFromText("5000"), 5000);
}

TEST(DccOffers, RecordsNothingTakesAreRemoved) {
    Offers o;
    o.opener.opens = false;
    o.offers.OnDccChatOffer("bob", "DCC CHAT chat 2130706433 5001");
    o.offers.OnDccSendOffer("bob", "DCC SEND f 2130706433 5001 10");
    o.h.sock.StartDccOffer("SCHT", "carol");
    o.h.sock.StartDccOffer("SSND", "carol");
    EXPECT_EQ(join(o.opener.calls), "chat CHAT 0;transfer SEND 1;chat SCHT 2;transfer SSND 3;");
    EXPECT_TRUE(o.h.dccService.records().empty());

    // Started records begin settled, not resumed; an incoming file waits for its accept.
    o.opener.opens = true;
    o.h.sock.StartDccOffer("SCHT", "carol");
    o.offers.OnDccSendOffer("bob", "DCC SEND f 2130706433 5001 10");
    EXPECT_EQ(records(o.h.dccService.records()),
              "4 SCHT|chat||||carol|settled|-|0;5 SEND|f|2130706433|5001|10|bob|settled|"
              "awaiting|0;");
}

TEST(DccCtcp, OurOffersAndRepliesOnTheWire) {
    EXPECT_EQ(dccChatNotice("bob", 0x7F000001), "NOTICE bob :DCC Chat (127.0.0.1)\r\n");
    EXPECT_EQ(dccChatRequest("bob", 0xC0A80101, 15917),
              "PRIVMSG bob :\x01"
              "DCC CHAT chat 3232235777 15917\x01\r\n");
    EXPECT_EQ(dccSendNotice("bob", "my_file.txt", 0x7F000001),
              "NOTICE bob :DCC Send my_file.txt (127.0.0.1)\r\n");
    EXPECT_EQ(dccSendRequest("bob", "my_file.txt", 0x7F000001, 15090, 5000000000),
              "PRIVMSG bob :\x01"
              "DCC SEND my_file.txt 2130706433 15090 5000000000\x01\r\n");
    EXPECT_EQ(dccResumeRequest("bob", "5000", 1000),
              "PRIVMSG bob :\x01"
              "DCC RESUME file.ext 5000 1000\x01\r\n");
    EXPECT_EQ(dccAcceptReply("bob", "5000", 1000),
              "PRIVMSG bob :\x01"
              "DCC ACCEPT file.ext 5000 1000\x01\r\n");
    // A received text is only ever an argument.
    EXPECT_EQ(dccResumeRequest("%s%n", "%d", 1),
              "PRIVMSG %s%n :\x01"
              "DCC RESUME file.ext %d 1\x01\r\n");
}

}  // namespace
}  // namespace quib::test
