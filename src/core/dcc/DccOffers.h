#pragma once
// The offer handling: the CTCP DCC requests a peer sends become records (or find theirs), and
// every new record, ours or the peer's, gets its window through a DccWindowOpener.  A peer's
// offer makes us connect where it says and write a file: unless the user chose to accept
// offers at once, it only gets a prompt, and nothing is connected or created before the
// user's yes; offers taken at once are asked about after all once many are open.  Offers naming
// places we must never connect to, files that would land on the program's own files, offers of
// ignored nicks and offers beyond the prompts the user can be asked at once are refused with a
// status line.
// MainSock routes the requests here once the main window has installed it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/irc/DccOfferHandler.h"

namespace quib {

class DccConnectionList;
class DccWindowOpener;
class IrcServer;
class LineStore;

struct DccOfferContext {
    IrcServer& server;                // the ACCEPT reply goes out here
    DccConnectionList& records;       // the connection's DCC records
    std::function<int32_t()> nextId;  // the connection's record counter
    LineStore& statusLog;             // refused offers are noted here
};

class DccOffers : public DccOfferHandler {
public:
    DccOffers(DccOfferContext context, DccWindowOpener& windows);

    void OnDccChatOffer(const std::string& peerNick, const std::string& body) override;
    void OnDccSendOffer(const std::string& peerNick, const std::string& body) override;
    void OnDccResume(const std::string& peerNick, const std::string& body) override;
    void OnDccAccept(const std::string& peerNick, const std::string& body) override;
    void OnDccReject(const std::string& peerNick, const std::string& body) override;
    // Every record of the nick follows it to the new one.  A new nick we could not write a
    // line to ends the prompts as a quit does.
    void OnPeerNickChange(const std::string& oldNick, const std::string& newNick) override;
    // The nick's offers still waiting for the user's answer end, with one status line each;
    // connected chats and transfers go on.
    void OnPeerQuit(const std::string& nick) override;
    bool StartDccConnection(DCCSock& connection) override;

    // Prompts open at once, in all and per nick; one more offer is refused until one closes.
    static constexpr size_t kMaxPrompts = 10;

private:
    // Refuses an offer whose address or port we must not connect to, with one status line.
    bool refuseEndpoint(const DCCSock& offer, std::string_view port, bool hasToken);
    // A request with a token and a real port answers a passive offer of ours (kind SSND or
    // SCHT): we connect where it says, once the refusal table agrees.  An unknown token is
    // ignored.
    void passiveAnswer(const char* kind, DCCSock&& answer);
    // Refuses an offer of an ignored nick, or one more prompt than the user can be asked.
    bool refuseUnwanted(const DCCSock& offer, bool asking);
    void refuse(const DCCSock& offer, const std::string& why);
    // A status line "DCC <kind> [name]<what><nick><why>".
    void note(const DCCSock& offer, const char* utf8What, const std::string& why);
    // A peer's offer that passed the checks: asked about, or started at once.
    void receive(DCCSock&& filled);
    // Appends a record with the next id and starts it; a record nothing took is removed again.
    void addAndStart(DCCSock&& filled);

    DccOfferContext context_;
    DccWindowOpener& windows_;
};

}  // namespace quib
