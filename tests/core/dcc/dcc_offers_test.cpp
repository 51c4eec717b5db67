// The CTCP DCC requests a peer sends, taken apart into records or matched to ours, the replies
// they get, and the offers refused or only asked about.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccOffers.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/platform/Cp949.h"
#include "support/MainSockHarness.h"
#include "support/RecordingIrcServer.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

// Builds long test text by concatenation. With k() pieces, the byte length is the encoded length
// of the piece times the count.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Records each call from the offer handling as one string in calls, in call order, and answers
// from its public fields. A case can then compare all window traffic with a single joined string.
class RecordingOpener : public DccWindowOpener {
public:
    // A false return makes the handling drop the record it just made, as
    // RecordsNothingTakesAreRemoved expects.
    bool openChat(DCCSock& record) override {
        calls.push_back("chat " + record.kind + " " + std::to_string(record.id));
        return opens;
    }
    // Called instead of openChat when a chat offer is to be asked about rather than opened.
    bool askChat(DCCSock& record) override {
        calls.push_back("ask " + record.kind + " " + std::to_string(record.id));
        return opens;
    }
    // Returns true only for ids listed in rejects. On false the handling goes on to the next
    // matching record, which is why one chat reject can log two calls before it ends an offer.
    bool offerRejected(DCCSock& record) override {
        calls.push_back("rejected " + record.kind + " " + std::to_string(record.id));
        return rejects.count(record.id) > 0;
    }
    bool autoAccept() const override { return accepts; }
    bool isProgramFile(const DCCSock&) const override { return programFile; }
    // Compares with cp949::equalsIgnoringCase, so an ignored BOB also drops offers from bob.
    bool ignores(const std::string& nick) const override {
        for (const std::string& n : ignored)
            if (cp949::equalsIgnoringCase(n, nick)) return true;
        return false;
    }
    // Incoming file offers (kind SEND) and file offers our sock starts (SSND) both come here. The
    // same rule holds: a false return drops the record.
    bool openTransfer(DCCSock& record) override {
        calls.push_back("transfer " + record.kind + " " + std::to_string(record.id));
        return opens;
    }
    // Always agrees, so every resume that finds its offer gets its DCC ACCEPT sent.
    bool resumeRequested(DCCSock& record, uint64_t position) override {
        calls.push_back("resume " + std::to_string(record.id) + " " + std::to_string(position));
        return true;
    }
    // Only logged. The records strings show the awaiting flag cleared once an accept matches.
    void resumeAccepted(DCCSock& record) override {
        calls.push_back("accepted " + std::to_string(record.id));
    }
    // Logs the address and port that the peer's answer put on the record. The logged values show
    // the handling stores them before this call.
    bool passiveAnswered(DCCSock& record) override {
        calls.push_back("answered " + record.kind + " " + std::to_string(record.id) + " " +
                        record.peerAddress + ":" + record.peerPort);
        return true;
    }
    std::vector<std::string> calls;
    // The answer of every open call. Setting it false makes each new record be removed.
    bool opens = true;
    bool accepts = false;              // DccAutoAccept
    bool programFile = false;          // every offered file would land on one of ours
    std::vector<std::string> ignored;  // nicks
    std::set<int32_t> rejects;         // records whose offer still waits
};

// The offer handling as the main window installs it, on the records, ids and status window of a
// MainSock without a socket.  The offers answer through a recording server whose local address
// is the test's to choose: on loopback, like every test's own connection, unless a test moves
// it.
class Offers {
public:
    // Installs the handler on the service so offers our sock starts reach the same opener. The
    // destructor clears the pointer in its body, before offers is destroyed; offers is declared
    // last and so goes first, while h still holds the pointer.
    Offers() { h.dccService.setOfferHandler(&offers); }
    ~Offers() { h.dccService.setOfferHandler(nullptr); }

    // Declared first because server, opener and offers all use it. Members are built in
    // declaration order, so moving offers above the others would hand it parts not yet
    // constructed.
    MainSockHarness h;
    // Our nick is me and the local address of our connection is 0x7F000001, 127.0.0.1. A test sets
    // address to move it off loopback.
    RecordingIrcServer server{"me", 0x7F000001};
    RecordingOpener opener;
    // Ids come through a lambda that calls the service's counter. Records the handling makes and
    // records a test adds with nextId therefore draw from one sequence.
    DccOffers offers{DccOfferContext{server, h.dccService.records(),
                                     [this] { return h.dccService.nextId(); }, h.statusLog},
                     opener};
};

// Every field of every record, oldest first.
std::string records(const DccConnectionList& list) {
    std::string out;
    // Only ids 0 to 9 are looked up, which is enough for every case here; a record with a larger
    // id would not appear. Fields are split by |, each record ends with ;, and the token shows
    // only when set.
    for (int32_t id = 0; id < 10; ++id) {
        const DCCSock* r = list.findById(id);
        if (!r) continue;
        out += std::to_string(r->id) + " " + r->kind + "|" + r->argument + "|" + r->peerAddress +
               "|" + r->peerPort + "|" + r->sizeText + "|" + r->peerNick + "|" +
               (r->offerSettled ? "settled" : "open") + "|" +
               (r->awaitingAccept ? "awaiting" : "-") + "|" + std::to_string(r->resumePosition) +
               (r->token.empty() ? "" : "|token " + r->token) + ";";
    }
    return out;
}

// Each part ends with ;, the last one included, matching how the expected call strings are
// written.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += part + ";";
    return out;
}

// A record placed before the requests: its kind, the port it listens on or received, the resume
// position, and the two offer flags. Token and nick default to empty, which is how the
// no-source-nick case builds records without a nick.
struct Existing {
    const char* kind;
    const char* port;
    uint64_t resumePosition;
    bool offerSettled;
    bool awaitingAccept;
    const char* token = "";
    const char* nick = "";
};

// One incoming line: command selects the handler entry, nick is the source nick, and body is the
// CTCP text inside the framing.
struct Request {
    const char* command;  // CHAT SEND RESUME ACCEPT
    std::string nick;
    std::string body;
};

// An unknown command, such as the empty one the reject cases carry, calls nothing. Rejects go to
// OnDccReject directly.
void deliver(DccOfferHandler& handler, const Request& request) {
    const std::string command = request.command;
    if (command == "CHAT") handler.OnDccChatOffer(request.nick, request.body);
    if (command == "SEND") handler.OnDccSendOffer(request.nick, request.body);
    if (command == "RESUME") handler.OnDccResume(request.nick, request.body);
    if (command == "ACCEPT") handler.OnDccAccept(request.nick, request.body);
}

TEST(DccOffers, RequestsBecomeRecordsOrFindTheirs) {
    // k() text takes two bytes a character here, as the counts show: 1 + 40×2 = 81 and 2 + 300×2 =
    // 602. The cuts at 63 and 510 bytes below therefore fall between characters.
    const std::string longNick = "n" + repeat(k("한"), 40);    // 81 bytes
    const std::string longName = "ab" + repeat(k("한"), 300);  // 602 bytes
    // Plain digits, so its cut to 63 bytes has no character to split.
    const std::string longAddress = repeat("1", 70);
    // The expected outcome: every record after the requests, the opener calls joined, all text
    // sent to the server, and the number of status lines written.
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
         "0 SEND|my file.txt|3232235777|5000|1024|bob|settled|-|0;",
         "transfer SEND 0;",
         "",
         0},
        {"send with a quoted name",
         {},
         {{"SEND", "bob", "DCC SEND \"my file.txt\" 3232235777 5000 1024"}},
         "0 SEND|my file.txt|3232235777|5000|1024|bob|settled|-|0;",
         "transfer SEND 0;",
         "",
         0},
        {"send of a file over 4 GiB keeps its size",
         {},
         {{"SEND", "bob", "DCC SEND big.iso 2130706433 5000 5000000000"}},
         "0 SEND|big.iso|2130706433|5000|5000000000|bob|settled|-|0;",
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
        {"an address that wraps to 127.0.0.1 past 32 bits is kept as received",
         {},
         {{"CHAT", "bob", "DCC CHAT chat 6425673729 5001"}},
         "0 CHAT|chat|6425673729|5001||bob|settled|-|0;",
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
         {{"SSND", "15090", 0, false, false, "", "bob"},
          {"SEND", "5000", 100, true, true, "", "bob"}},
         {{"CHAT", "bob", "DCC CHAT chat 2130706433"},
          {"CHAT", "bob", "DCC CHAT"},
          {"SEND", "bob", "DCC SEND file 2130706433 5000"},
          {"SEND", "bob", "DCC SEND 2130706433 5000 12"},
          {"SEND", "bob", "DCC SEND \"\" 2130706433 5000 12"},
          {"RESUME", "bob", "DCC RESUME 15090 100"},
          {"RESUME", "bob", "DCC RESUME file.ext 15090 x"},
          {"ACCEPT", "bob", "DCC ACCEPT 5000 100"}},
         "0 SSND|||15090||bob|open|-|0;1 SEND|||5000||bob|settled|awaiting|100;",
         "",
         "",
         0},
        {"over-long fields are cut on a character boundary",
         {},
         {{"SEND", longNick, "DCC SEND " + longName + " " + longAddress + " 5000 12"}},
         "0 SEND|" + longName.substr(0, 510) + "|" + repeat("1", 63) + "|5000|12|" +
             longNick.substr(0, 63) + "|settled|-|0;",
         "transfer SEND 0;",
         "",
         0},
        {"two resumes for one offer: the first picks it",
         {{"SCHT", "", 0, true, false, "", "bob"}, {"SSND", "15090", 0, false, false, "", "bob"}},
         {{"RESUME", "bob", "DCC RESUME file.ext 15090 1000"},
          {"RESUME", "bob", "DCC RESUME file.ext 15090 1000"}},
         "0 SCHT|||||bob|settled|-|0;1 SSND|||15090||bob|settled|-|0;",
         "resume 1 1000;",
         "PRIVMSG bob :\x01"
         "DCC ACCEPT file.ext 15090 1000\x01\r\n",
         0},
        {"a resume naming the real file, quoted, spaces and all",
         {{"SSND", "15090", 0, false, false, "", "bob"}},
         {{"RESUME", "bob", "DCC RESUME \"my file.txt\" 15090 6000000000"}},
         "0 SSND|||15090||bob|settled|-|0;",
         "resume 0 6000000000;",
         "PRIVMSG bob :\x01"
         "DCC ACCEPT file.ext 15090 6000000000\x01\r\n",
         0},
        {"a resume without an open offer is ignored",
         {{"SSND", "15090", 0, true, false, "", "bob"}},
         {{"RESUME", "bob", "DCC RESUME file.ext 15090 1000"}},
         "0 SSND|||15090||bob|settled|-|0;",
         "",
         "",
         0},
        {"an accept matching port and position",
         {{"SEND", "5000", 1000, true, true, "", "bob"},
          {"SEND", "5001", 5000000000, true, true, "", "bob"}},
         {{"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 1000"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 5001 5000000000"}},
         "0 SEND|||5000||bob|settled|-|1000;1 SEND|||5001||bob|settled|-|5000000000;",
         "accepted 0;accepted 1;",
         "",
         0},
        {"a passive file offer is taken with its token, its name spaced",
         {},
         {{"SEND", "bob", "DCC SEND my file.txt 2130706433 0 1024 77"},
          {"SEND", "bob", "DCC SEND \"a b\" ::1 0 5 78"}},
         "0 SEND|my file.txt|2130706433|0|1024|bob|settled|-|0|token 77;"
         "1 SEND|a b|::1|0|5|bob|settled|-|0|token 78;",
         "transfer SEND 0;transfer SEND 1;",
         "",
         0},
        {"a passive chat offer is taken with its token; port 0 without one is refused",
         {},
         {{"CHAT", "bob", "DCC CHAT chat 2130706433 0 77"},
          {"CHAT", "bob", "DCC CHAT chat 2130706433 0"}},
         "0 CHAT|chat|2130706433|0||bob|settled|-|0|token 77;",
         "chat CHAT 0;",
         "",
         1},
        {"answers to our passive offers, known by token and nick; others are ignored",
         {{"SSND", "", 0, false, false, "55", "bob"},
          {"SCHT", "", 0, true, false, "66", "bob"},
          {"SSND", "", 0, false, false, "99", "carol"}},
         {{"SEND", "bob", "DCC SEND f.txt 2130706433 5001 10 55"},
          {"CHAT", "BOB", "DCC CHAT chat 2130706434 5002 66"},
          {"CHAT", "bob", "DCC CHAT chat 2130706433 5003 12345"},
          {"SEND", "bob", "DCC SEND f.txt 2130706433 5004 10 99"}},
         "0 SSND||2130706433|5001||bob|open|-|0|token 55;"
         "1 SCHT||2130706434|5002||bob|settled|-|0|token 66;"
         "2 SSND|||||carol|open|-|0|token 99;",
         "answered SSND 0 2130706433:5001;answered SCHT 1 2130706434:5002;",
         "",
         0},
        {"resume and accept of passive offers carry the token",
         {{"SSND", "", 0, false, false, "41", "bob"},
          {"SSND", "", 0, false, false, "42", "bob"},
          {"SEND", "0", 700, true, true, "43", "bob"},
          {"SEND", "0", 700, true, true, "44", "bob"}},
         {{"RESUME", "bob", "DCC RESUME file.ext 0 300 42"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 0 700 44"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 0 700 45"}},
         "0 SSND|||||bob|open|-|0|token 41;1 SSND|||||bob|settled|-|0|token 42;"
         "2 SEND|||0||bob|settled|awaiting|700|token 43;"
         "3 SEND|||0||bob|settled|-|700|token 44;",
         "resume 1 300;accepted 3;",
         "PRIVMSG bob :\x01"
         "DCC ACCEPT file.ext 0 300 42\x01\r\n",
         0},
        // Offers that crashed other clients: no source nick (a server's prefix), and file
        // names with unbalanced quotes.
        {"requests without a source nick are dropped",
         {{"SSND", "15090", 0, false, false}, {"SEND", "5000", 1000, true, true}},
         {{"SEND", "", "DCC SEND f.txt 2130706433 5000 12"},
          {"CHAT", "", "DCC CHAT chat 2130706433 5001"},
          {"RESUME", "", "DCC RESUME file.ext 15090 100"},
          {"ACCEPT", "", "DCC ACCEPT file.ext 5000 1000"}},
         "0 SSND|||15090|||open|-|0;1 SEND|||5000|||settled|awaiting|1000;",
         "",
         "",
         0},
        {"a resume whose echoed words hold a line end or a control byte is ignored",
         {{"SSND", "15090", 0, false, false, "", "bob"}},
         {{"RESUME", "bob", "DCC RESUME file.ext 510\rQUIT 12"},
          {"RESUME", "bob", "DCC RESUME file.ext 0 12 t\rQUIT"},
          {"RESUME", "bob\rQUIT", "DCC RESUME file.ext 15090 12"},
          {"RESUME", "bob", std::string("DCC RESUME file.ext 15\0" "090 12", 29)}},
         "0 SSND|||15090||bob|open|-|0;",
         "",
         "",
         0},
        {"names with unbalanced quotes",
         {},
         {{"SEND", "bob", "DCC SEND \"my file.txt 2130706433 5000 12"},
          {"SEND", "bob", "DCC SEND my file.txt\" 2130706433 5000 12"},
          {"SEND", "bob", "DCC SEND \" 2130706433 5000 12"},
          {"SEND", "bob", "DCC SEND \"\"\" 2130706433 5000 12"}},
         "0 SEND|my file.txt|2130706433|5000|12|bob|settled|-|0;"
         "1 SEND|my file.txt\"|2130706433|5000|12|bob|settled|-|0;"
         "2 SEND|\"|2130706433|5000|12|bob|settled|-|0;",
         "transfer SEND 0;transfer SEND 1;transfer SEND 2;",
         "",
         0},
        {"an accept with another position or port matches nothing",
         {{"SEND", "5000", 1000, true, true, "", "bob"}},
         {{"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 999"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 05000 1000"},
          {"ACCEPT", "bob", "DCC ACCEPT file.ext 5000 5294967296"}},
         "0 SEND|||5000||bob|settled|awaiting|1000;",
         "",
         "",
         0},
        // A resume or an accept moves only the transfer of the nick it comes from: our file
        // offer to it, on the port that offer listens on (or with its token), or our incoming
        // file whose DCC RESUME went to it.
        {"a stranger's resume leaves bob's offer to bob",
         {{"SSND", "15090", 0, false, false, "", "bob"}},
         {{"RESUME", "mallory", "DCC RESUME file.ext 15090 99999999999"},
          {"RESUME", "BOB", "DCC RESUME file.ext 15090 1000"}},
         "0 SSND|||15090||bob|settled|-|0;",
         "resume 0 1000;",
         "PRIVMSG BOB :\x01"
         "DCC ACCEPT file.ext 15090 1000\x01\r\n",
         0},
        {"two offers to two nicks: each resume moves its own",
         {{"SSND", "15090", 0, false, false, "", "bob1"},
          {"SSND", "15091", 0, false, false, "", "bob2"}},
         {{"RESUME", "bob2", "DCC RESUME file.ext 15091 500"},
          {"RESUME", "bob1", "DCC RESUME file.ext 15090 300"}},
         "0 SSND|||15090||bob1|settled|-|0;1 SSND|||15091||bob2|settled|-|0;",
         "resume 1 500;resume 0 300;",
         "PRIVMSG bob2 :\x01"
         "DCC ACCEPT file.ext 15091 500\x01\r\n"
         "PRIVMSG bob1 :\x01"
         "DCC ACCEPT file.ext 15090 300\x01\r\n",
         0},
        {"a resume naming a port we do not listen on, or a stranger's token, is ignored",
         {{"SSND", "15090", 0, false, false, "", "bob"},
          {"SSND", "", 0, false, false, "41", "bob"},
          {"SCHT", "15091", 0, false, false, "", "bob"}},
         {{"RESUME", "bob", "DCC RESUME file.ext 15091 100"},
          {"RESUME", "bob", "DCC RESUME file.ext 150900 100"},
          {"RESUME", "eve", "DCC RESUME file.ext 0 100 41"}},
         "0 SSND|||15090||bob|open|-|0;1 SSND|||||bob|open|-|0|token 41;"
         "2 SCHT|||15091||bob|open|-|0;",
         "",
         "",
         0},
        {"an accept counts only from the nick we asked, and only once we asked",
         {{"SEND", "5000", 1000, true, true, "", "bob"}},
         {{"SEND", "carol", "DCC SEND f 2130706433 5001 10"},
          {"ACCEPT", "carol", "DCC ACCEPT file.ext 5001 0"},
          {"ACCEPT", "mallory", "DCC ACCEPT file.ext 5000 1000"},
          {"ACCEPT", "Bob", "DCC ACCEPT file.ext 5000 1000"}},
         "0 SEND|||5000||bob|settled|-|1000;1 SEND|f|2130706433|5001|10|carol|settled|-|0;",
         "transfer SEND 1;accepted 0;",
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Offers for each case, so ids start at 0 and no record, call or sent text carries
        // over.
        Offers o;
        o.opener.accepts = true;  // what the records hold, not whether the user is asked
        for (const Existing& e : c.existing) {
            // Placed records take ids from the same counter, so any record a request makes follows
            // them.
            DCCSock& record = o.h.dccService.records().add(o.h.dccService.nextId());
            record.kind = e.kind;
            record.peerPort = e.port;
            record.resumePosition = e.resumePosition;
            record.offerSettled = e.offerSettled;
            record.awaitingAccept = e.awaitingAccept;
            record.token = e.token;
            record.peerNick = e.nick;
        }
        // Requests go in order against the same records, so a later request sees what an earlier
        // one changed. For example, the second of two resumes finds the offer already settled and
        // is ignored.
        for (const Request& request : c.requests) deliver(o.offers, request);
        EXPECT_EQ(records(o.h.dccService.records()), c.records);
        EXPECT_EQ(join(o.opener.calls), c.opened);
        // sent holds every line written to the server, concatenated, so an empty string means no
        // reply went out.
        EXPECT_EQ(o.server.sent, c.sent);
        // Printing statusText on failure shows which refusal wrote an unexpected line.
        EXPECT_EQ(int(o.h.statusLines().size()), c.statusLines) << o.h.statusText();
    }
}

// A chat offer on port 0 without a token is refused. The result is one line naming the nick and
// the port, and no record left behind.
TEST(DccOffers, ARefusedOfferSaysWhyInTheStatusWindow) {
    Offers o;
    o.offers.OnDccChatOffer("bob", "DCC CHAT chat 2130706433 0");
    ASSERT_EQ(o.h.statusLines().size(), 1u);
    const std::string line = o.h.statusLines().front();
    EXPECT_NE(line.find("bob"), std::string::npos) << line;
    // Expectations are written in UTF-8 and converted with k() to the encoding the status lines
    // hold.
    EXPECT_NE(line.find(k("포트(0)")), std::string::npos) << line;
    EXPECT_TRUE(o.h.dccService.records().empty());
}

// Through the offer handling: a refused offer gets its status line and no record, whatever
// the user's auto-accept says; a chat offer's token after the port makes it passive.
TEST(DccOffers, RefusedOffersGetALineAndNoWindow) {
    // ours is the local address put on the server, request is the incoming line, and expectInLine
    // is a piece of text the single status line must contain.
    const struct {
        uint32_t ours;
        Request request;
        const char* expectInLine;  // UTF-8; nullptr: not refused
    } cases[] = {
        {0x7F000001, {"CHAT", "bob", "DCC CHAT chat 2130706433 5001"}, nullptr},
        {0x0A000001, {"CHAT", "bob", "DCC CHAT chat 2130706433 5001"}, "127.0.0.1"},
        {0x0A000001, {"SEND", "bob", "DCC SEND a.txt 2130706433 5001 10"}, "DCC SEND a.txt"},
        {0x0A000001, {"CHAT", "bob", "DCC CHAT chat 2130706433 0 77"}, nullptr},  // passive
        {0x0A000001,
         {"SEND", "bob", "DCC SEND a.txt 2130706433 5001 10 77"},
         nullptr},  // unknown token
        {0x0A000001, {"CHAT", "bob", "DCC CHAT chat ::1 5001"}, "::1"},
        {0x7F000001, {"CHAT", "bob", "DCC CHAT chat fe80::1 5001"}, "fe80::1"},
        {0x7F000001, {"CHAT", "bob", "DCC CHAT chat 2130706433 0"}, "포트(0)"},
        {0x7F000001, {"SEND", "bob", "DCC SEND a.txt 2130706433 80 10"}, "포트(80)"},
        {0x7F000001, {"SEND", "bob", "DCC SEND a.txt 4294967295 5001 10"}, "255.255.255.255"},
        {0x7F000001, {"CHAT", "bob", "DCC CHAT chat 3758096385 5001"}, "224.0.0.1"},
    };
    // Each case runs with auto-accept off and then on, since a refusal must not depend on that
    // setting.
    for (const auto& c : cases)
        for (bool accepts : {false, true}) {
            SCOPED_TRACE(c.request.body + (accepts ? " auto" : " asking"));
            Offers o;
            o.server.address = c.ours;
            o.opener.accepts = accepts;
            deliver(o.offers, c.request);
            // The passive chat from a connection off loopback is among these. A passive offer
            // makes us listen, so where the peer says it is does not refuse it.
            if (!c.expectInLine) {
                EXPECT_EQ(o.h.statusLines().size(), 0u) << o.h.statusText();
                // An answer with a token nobody gave is ignored; offers open.
                const bool answer = c.request.body.find(" 5001 10 77") != std::string::npos;
                EXPECT_EQ(o.opener.calls.size(), answer ? 0u : 1u);
                continue;
            }
            EXPECT_TRUE(o.opener.calls.empty()) << join(o.opener.calls);
            // A refused offer leaves no record behind.
            EXPECT_TRUE(o.h.dccService.records().empty());
            ASSERT_EQ(o.h.statusLines().size(), 1u);
            EXPECT_NE(o.h.statusLines()[0].find(k(c.expectInLine)), std::string::npos)
                << o.h.statusLines()[0];
        }
}

// Unless the user accepts offers at once, an offer only asks: a chat gets its prompt instead
// of a window, a file its transfer window with asking set (the window opens the download
// prompt and touches nothing).  Ignored nicks are dropped either way, and so is a file that
// would land on one of the program's own files.
TEST(DccOffers, OffersAskFirstUnlessTheUserAcceptsThemAtOnce) {
    // asking is the record's flag that the transfer window reads, noted is whether one status line
    // is expected, and programFile is the opener's answer for every file.
    struct Case {
        bool accepts;
        std::vector<std::string> ignored;
        Request request;
        std::string opened;
        bool asking;
        bool noted;
        bool programFile = false;
    };
    const Request chat{"CHAT", "bob", "DCC CHAT chat 2130706433 5001"};
    const Request file{"SEND", "bob", "DCC SEND a.txt 2130706433 5001 10"};
    // In the last three rows, a file that would land on a program file is dropped with a line
    // whether or not offers are auto-accepted. A chat is untouched by the same setting.
    const Case cases[] = {
        {false, {}, chat, "ask CHAT 0;", true, false},
        {false, {}, file, "transfer SEND 0;", true, false},
        {true, {}, chat, "chat CHAT 0;", false, false},
        {true, {}, file, "transfer SEND 0;", false, false},
        {false, {"BOB"}, chat, "", false, true},
        {true, {"bob"}, file, "", false, true},
        {true, {"carol"}, chat, "chat CHAT 0;", false, false},
        {true, {}, file, "", false, true, true},
        {false, {}, file, "", false, true, true},
        {true, {}, chat, "chat CHAT 0;", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.body + (c.accepts ? " auto" : " asking"));
        Offers o;
        o.opener.accepts = c.accepts;
        o.opener.ignored = c.ignored;
        o.opener.programFile = c.programFile;
        deliver(o.offers, c.request);
        EXPECT_EQ(join(o.opener.calls), c.opened);
        const DCCSock* record = o.h.dccService.records().findById(0);
        // A record exists exactly when a window or prompt was opened for the offer.
        EXPECT_EQ(record != nullptr, !c.opened.empty());
        if (record) {
            EXPECT_EQ(record->asking, c.asking);
        }
        EXPECT_EQ(o.h.statusLines().size(), c.noted ? 1u : 0u) << o.h.statusText();
        EXPECT_EQ(o.server.sent, "") << "nothing is sent before an answer";
    }
}

// One prompt per nick and ten in all: one more offer is refused with a line until a prompt
// closes.  Offers accepted at once open no prompt, but only while fewer than ten of the peers'
// chats and transfers are open: past that they are asked about, and so counted.
TEST(DccOffers, PromptsAreLimitedPerNickAndInAll) {
    // Refused offers take no id. bob's chat is 0, n1 to n9 become 1 to 9, and the eleventh's later
    // prompt is 10 even after three refusals.
    Offers o;
    const auto chatFrom = [&](const std::string& nick) {
        o.offers.OnDccChatOffer(nick, "DCC CHAT chat 2130706433 5001");
    };
    chatFrom("bob");
    // BOB matches bob's open prompt without regard to case, so this file offer is refused and its
    // line quotes the request.
    o.offers.OnDccSendOffer("BOB", "DCC SEND a.txt 2130706433 5001 10");
    chatFrom("Bob");
    EXPECT_EQ(join(o.opener.calls), "ask CHAT 0;");
    ASSERT_EQ(o.h.statusLines().size(), 2u);
    EXPECT_NE(o.h.statusLines()[0].find("DCC SEND a.txt"), std::string::npos);
    EXPECT_NE(o.h.statusLines()[1].find("Bob"), std::string::npos);

    // bob plus n1 to n9 make ten prompts, which is the limit in all.
    for (int i = 1; i < 10; ++i) chatFrom("n" + std::to_string(i));
    EXPECT_EQ(o.opener.calls.size(), 10u);
    chatFrom("eleventh");
    EXPECT_EQ(o.opener.calls.size(), 10u);
    ASSERT_EQ(o.h.statusLines().size(), 3u);
    // The refusal line carries the count of ten.
    EXPECT_NE(o.h.statusLines()[2].find(k("10개")), std::string::npos) << o.h.statusLines()[2];

    // bob's prompt is answered (the record stays, a window of its own now): room for one more.
    o.h.dccService.records().findById(0)->asking = false;
    chatFrom("eleventh");
    // calls.back() is a single entry, so it has no trailing ;. The id is 10 because no refusal
    // used one up.
    EXPECT_EQ(o.opener.calls.back(), "ask CHAT 10");
    // Prompts are back at ten, so twelfth is refused with the fourth line.
    chatFrom("twelfth");
    EXPECT_EQ(o.h.statusLines().size(), 4u);

    // With auto-accept on, twelfth would open at once. But the eleven records already there,
    // prompts included, are at least ten, so it is asked about instead. Since prompts are full, it
    // is refused with a fifth line and no call.
    o.opener.accepts = true;
    chatFrom("twelfth");
    EXPECT_EQ(o.opener.calls.size(), 11u);
    ASSERT_EQ(o.h.statusLines().size(), 5u);
    EXPECT_NE(o.h.statusLines()[4].find(k("10개")), std::string::npos) << o.h.statusLines()[4];

    // A fresh harness with auto-accept on. Ten chats open at once as ids 0 to 9. The eleventh
    // offer, a file, finds ten open, so it gets its transfer window with asking set.
    Offers fresh;
    fresh.opener.accepts = true;
    for (int i = 0; i < 10; ++i)
        fresh.offers.OnDccChatOffer("a" + std::to_string(i), "DCC CHAT chat 2130706433 5001");
    fresh.offers.OnDccSendOffer("late", "DCC SEND a.txt 2130706433 5001 10");
    EXPECT_EQ(fresh.opener.calls.front(), "chat CHAT 0");
    EXPECT_EQ(fresh.opener.calls.back(), "transfer SEND 10");
    EXPECT_TRUE(fresh.h.dccService.records().findById(10)->asking);
    EXPECT_FALSE(fresh.h.dccService.records().findById(9)->asking);
}

// A peer's DCC REJECT ends the offer of ours it names: the first still waiting, to that nick,
// for a file by the name the offer carried.
TEST(DccOffers, AReceivedRejectEndsOurWaitingOffer) {
    // waiting is the window's own answer: a waiting record's id goes into rejects, so
    // offerRejected returns true for it.
    struct Ours {
        const char* kind;
        const char* nick;
        const char* name;
        bool settled;
        bool waiting;  // what the window says about it
    };
    struct Case {
        const char* what;
        std::vector<Ours> ours;
        Request reject;
        std::string asked;  // the windows asked to stop, in order
    };
    const Case cases[] = {
        {"a file offer by its name",
         {{"SSND", "bob", "a.txt", false, true}, {"SSND", "bob", "b.txt", false, true}},
         {"", "BOB", "DCC REJECT SEND b.txt"},
         "rejected SSND 1;"},
        {"a quoted name with spaces",
         {{"SSND", "bob", "my file.txt", false, true}},
         {"", "bob", "DCC REJECT SEND \"my file.txt\""},
         "rejected SSND 0;"},
        {"another nick's or a settled offer is not ours to end",
         {{"SSND", "carol", "a.txt", false, true}, {"SSND", "bob", "a.txt", true, true}},
         {"", "bob", "DCC REJECT SEND a.txt"},
         ""},
        {"a chat: the first that still waits",
         {{"SCHT", "bob", "chat", true, false},
          {"SCHT", "bob", "chat", true, true},
          {"SCHT", "bob", "chat", true, true}},
         {"", "bob", "DCC REJECT CHAT chat"},
         "rejected SCHT 0;rejected SCHT 1;"},
        {"a chat reject does not end a file offer",
         {{"SSND", "bob", "chat", false, true}},
         {"", "bob", "DCC REJECT CHAT chat"},
         ""},
        {"unknown kinds and missing words change nothing",
         {{"SSND", "bob", "a.txt", false, true}, {"SCHT", "bob", "chat", true, true}},
         {"", "bob", "DCC REJECT RESUME a.txt"},
         ""},
        {"missing name",
         {{"SSND", "bob", "a.txt", false, true}},
         {"", "bob", "DCC REJECT SEND"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offers o;
        // Records take ids 0 upward in list order, so the expected calls name them by position.
        for (const Ours& ours : c.ours) {
            DCCSock& record = o.h.dccService.records().add(o.h.dccService.nextId());
            record.kind = ours.kind;
            record.peerNick = ours.nick;
            record.argument = ours.name;
            record.offerSettled = ours.settled;
            if (ours.waiting) o.opener.rejects.insert(record.id);
        }
        // Rejects go straight to OnDccReject. The nick is matched without case, as BOB finding
        // bob's offer in the first case shows.
        o.offers.OnDccReject(c.reject.nick, c.reject.body);
        EXPECT_EQ(join(o.opener.calls), c.asked);
        // Ending our offer sends nothing back to the peer.
        EXPECT_EQ(o.server.sent, "");
    }
}

// With opens false, each open fails, so both received offers and both offers our sock starts lose
// their records right away.
TEST(DccOffers, RecordsNothingTakesAreRemoved) {
    Offers o;
    o.opener.accepts = true;
    o.opener.opens = false;
    o.offers.OnDccChatOffer("bob", "DCC CHAT chat 2130706433 5001");
    o.offers.OnDccSendOffer("bob", "DCC SEND f 2130706433 5001 10");
    o.h.sock.StartDccOffer("SCHT", "carol");
    o.h.sock.StartDccOffer("SSND", "carol");
    EXPECT_EQ(join(o.opener.calls), "chat CHAT 0;transfer SEND 1;chat SCHT 2;transfer SSND 3;");
    EXPECT_TRUE(o.h.dccService.records().empty());

    // Started records begin settled, not resumed; an incoming file waits for no accept until
    // its transfer sends a DCC RESUME.
    o.opener.opens = true;
    // Ids continue at 4 and 5, because the four removed records used up ids 0 to 3. The started
    // chat takes chat as its argument and has no address or port yet.
    o.h.sock.StartDccOffer("SCHT", "carol");
    o.offers.OnDccSendOffer("bob", "DCC SEND f 2130706433 5001 10");
    EXPECT_EQ(records(o.h.dccService.records()),
              "4 SCHT|chat||||carol|settled|-|0;5 SEND|f|2130706433|5001|10|bob|settled|-|0;");
}

}  // namespace
}  // namespace quib::test
