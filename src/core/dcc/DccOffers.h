#pragma once
// The offer handling: the four CTCP DCC requests a peer sends become records (or find theirs),
// and every new record, ours or the peer's, gets its window through a DccWindowOpener.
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
    bool StartDccConnection(DCCSock& connection) override;

private:
    // Refuses an offer that cannot be answered, with one line in the status window.
    bool refuseUnusable(const char* kind, std::string_view peerNick, std::string_view address,
                        std::string_view port);
    // Appends a record with the next id and starts it; a record nothing took is removed again.
    void addAndStart(DCCSock&& filled);

    DccOfferContext context_;
    DccWindowOpener& windows_;
};

}  // namespace quib
