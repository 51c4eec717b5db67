#pragma once
// Everything DCC for one program: the records of chats and transfers and their ids, the offers
// peers send us and the ones we make.  It outlives any one server connection (a transfer goes
// on while the connection is lost and made again), so it is owned beside the session, not by
// it.  The session routes the CTCP DCC requests here; the windows come from a DccWindowOpener.
#include <cstdint>
#include <memory>
#include <string>

#include "core/dcc/DccConnectionList.h"
#include "core/irc/DccOfferHandler.h"

namespace quib {

class DccOffers;
class DccWindowOpener;
class IrcServer;
class LineStore;

class DccService : public DccOfferHandler {
public:
    // server: where offers and replies go; statusLog: where refused offers are noted.
    DccService(IrcServer& server, LineStore& statusLog);
    ~DccService() override;
    DccService(const DccService&) = delete;
    DccService& operator=(const DccService&) = delete;

    DccConnectionList& records() { return records_; }
    // The id of a new record: ids grow for the life of the program, so a window of a finished
    // transfer never meets a new record of its id.
    int32_t nextId() { return nextId_++; }

    // The windows records get; null: offers are left unanswered.
    void setWindowOpener(DccWindowOpener* opener);
    // Who takes the offers instead of the windows (a test's recorder); null: the windows.
    void setOfferHandler(DccOfferHandler* handler);

    // Our own offer: a record of kind "SSND" or "SCHT" for the nick, started at once.
    void StartDccOffer(const char* kind, const std::string& nick) override;
    // The same for a file already chosen (CP949 path).
    void StartDccFileOffer(const std::string& nick, const std::string& path) override;

    // ---- DccOfferHandler: to the handler in charge ----
    void OnDccChatOffer(const std::string& peerNick, const std::string& body) override;
    void OnDccSendOffer(const std::string& peerNick, const std::string& body) override;
    void OnDccResume(const std::string& peerNick, const std::string& body) override;
    void OnDccAccept(const std::string& peerNick, const std::string& body) override;
    void OnDccReject(const std::string& peerNick, const std::string& body) override;
    void OnPeerNickChange(const std::string& oldNick, const std::string& newNick) override;
    void OnPeerQuit(const std::string& nick) override;
    bool StartDccConnection(DCCSock& connection) override;

private:
    DccOfferHandler& handler();

    IrcServer& server_;
    LineStore& statusLog_;
    DccConnectionList records_;
    int32_t nextId_ = 0;
    std::unique_ptr<DccOffers> offers_;  // while windows can be opened
    DccOfferHandler* override_ = nullptr;
    DccOfferHandler nothing_;
};

}  // namespace quib
