/*
 * Routes DCC work to one handler picked on every call: a handler set through setOfferHandler
 * first, otherwise the DccOffers built for the current window opener, otherwise the plain
 * DccOfferHandler member. Our own offers get a record under a fresh id before the handler starts
 * them, and that record is removed again when the handler refuses.
 */
#include "core/dcc/DccService.h"

#include "core/dcc/DccOffers.h"

namespace quib {

DccService::DccService(IrcServer& server, LineStore& statusLog)
    : server_(server), statusLog_(statusLog) {}

DccService::~DccService() = default;

void DccService::setWindowOpener(DccWindowOpener* opener) {
    // The previous DccOffers goes first, so a null opener leaves no handler tied to an earlier
    // opener's windows; nextId goes in as a callback so records DccOffers makes draw from the same
    // id sequence.
    offers_.reset();
    if (opener)
        offers_ = std::make_unique<DccOffers>(
            DccOfferContext{server_, records_, [this] { return nextId(); }, statusLog_}, *opener);
}

void DccService::setOfferHandler(DccOfferHandler* handler) {
    override_ = handler;
}

DccOfferHandler& DccService::handler() {
    // Order of precedence: a set override wins even while windows can be opened.
    if (override_) return *override_;
    if (offers_) return *offers_;
    return nothing_;
}

void DccService::StartDccOffer(const char* kind, const std::string& nick) {
    // The record is added before the handler runs so the handler finds it in records_; a refused
    // offer removes it so no record is left without a window.
    DCCSock& record = records_.add(nextId());
    record.kind = kind;
    record.peerNick = nick;
    // Only SCHT gets an argument here; for example StartDccOffer("SCHT", nick) carries "chat",
    // while SSND leaves the argument as add() made it.
    if (record.kind == "SCHT") record.argument = "chat";
    if (!handler().StartDccConnection(record)) records_.remove(&record);
}

void DccService::StartDccFileOffer(const std::string& nick, const std::string& path) {
    DCCSock& record = records_.add(nextId());
    record.kind = "SSND";
    record.peerNick = nick;
    record.localPath = path;
    if (!handler().StartDccConnection(record)) records_.remove(&record);
}

void DccService::OnDccChatOffer(const std::string& peerNick, const std::string& body) {
    handler().OnDccChatOffer(peerNick, body);
}

void DccService::OnDccSendOffer(const std::string& peerNick, const std::string& body) {
    handler().OnDccSendOffer(peerNick, body);
}

void DccService::OnDccResume(const std::string& peerNick, const std::string& body) {
    handler().OnDccResume(peerNick, body);
}

void DccService::OnDccAccept(const std::string& peerNick, const std::string& body) {
    handler().OnDccAccept(peerNick, body);
}

void DccService::OnDccReject(const std::string& peerNick, const std::string& body) {
    handler().OnDccReject(peerNick, body);
}

void DccService::OnPeerNickChange(const std::string& oldNick, const std::string& newNick) {
    handler().OnPeerNickChange(oldNick, newNick);
}

void DccService::OnPeerQuit(const std::string& nick) {
    handler().OnPeerQuit(nick);
}

bool DccService::StartDccConnection(DCCSock& connection) {
    return handler().StartDccConnection(connection);
}

}  // namespace quib
