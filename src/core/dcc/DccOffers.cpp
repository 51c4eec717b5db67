#include "core/dcc/DccOffers.h"

#include "core/channel/LineStore.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/platform/Cp949.h"
#include "core/irc/IrcServer.h"

namespace quib {

DccOffers::DccOffers(DccOfferContext context, DccWindowOpener& windows)
    : context_(std::move(context)), windows_(windows) {}

void DccOffers::OnDccChatOffer(const std::string& peerNick, const std::string& body) {
    const auto request = parseDccChat(body);
    if (!request) return;
    DCCSock filled;
    filled.kind = "CHAT";
    filled.argument = dccField(request->argument, DccFieldWidth::Argument);
    filled.peerAddress = dccField(request->address, DccFieldWidth::Address);
    filled.peerPort = dccField(request->port, DccFieldWidth::Port);
    filled.peerNick = dccField(peerNick, DccFieldWidth::Nick);
    if (refuseUnusable("CHAT", filled.peerNick, filled.peerAddress, request->port)) return;
    addAndStart(std::move(filled));
}

void DccOffers::OnDccSendOffer(const std::string& peerNick, const std::string& body) {
    const auto request = parseDccSend(body);
    if (!request) return;
    DCCSock filled;
    filled.kind = "SEND";
    filled.argument = dccField(request->fileName, DccFieldWidth::Argument);
    filled.peerAddress = dccField(request->address, DccFieldWidth::Address);
    filled.peerPort = dccField(request->port, DccFieldWidth::Port);
    filled.sizeText = dccField(request->size, DccFieldWidth::Size);
    filled.peerNick = dccField(peerNick, DccFieldWidth::Nick);
    if (refuseUnusable("SEND", filled.peerNick, filled.peerAddress, request->port)) return;
    addAndStart(std::move(filled));
}

void DccOffers::OnDccResume(const std::string& peerNick, const std::string& body) {
    const auto request = parseDccResume(body);
    if (!request) return;
    // The oldest open offer of ours is the one resumed; the request's port is only echoed.
    DCCSock* record = context_.records.findUnsettled();
    if (!record) return;
    record->offerSettled = true;  // a second request finds nothing
    const std::string nick = dccField(peerNick, DccFieldWidth::Nick);
    const std::string port = dccField(request->port, DccFieldWidth::Port);
    windows_.resumeRequested(*record, request->position);
    context_.server.sendLine(dccAcceptReply(nick, port, request->position));
}

void DccOffers::OnDccAccept(const std::string& /*peerNick*/, const std::string& body) {
    const auto request = parseDccResume(body);
    if (!request) return;
    DCCSock* record = context_.records.findAwaitingAccept(request->port, request->position);
    if (!record) return;
    record->awaitingAccept = false;
    windows_.resumeAccepted(*record);
}

bool DccOffers::StartDccConnection(DCCSock& connection) {
    connection.offerSettled = true;
    connection.resumePosition = 0;
    connection.awaitingAccept = false;
    if (connection.kind == "CHAT" || connection.kind == "SCHT")
        return windows_.openChat(connection);
    if (connection.kind == "SEND") {
        connection.awaitingAccept = true;
        return windows_.openTransfer(connection);
    }
    if (connection.kind == "SSND") return windows_.openTransfer(connection);
    return false;
}

bool DccOffers::refuseUnusable(const char* kind, std::string_view peerNick,
                               std::string_view address, std::string_view port) {
    if (dccEndpointUsable(address, port)) return false;
    const std::string shownPort = dccField(port, DccFieldWidth::Port);
    std::string note = cp949::fromUtf8("DCC ");
    note += kind;
    note += cp949::fromUtf8(" 요청을 받지 않았습니다: ");
    note += peerNick;
    note += cp949::fromUtf8(" 님이 보낸 주소(");
    note += address;
    note += cp949::fromUtf8(")나 포트(");
    note += shownPort;
    note += cp949::fromUtf8(")로는 연결할 수 없습니다.\r\n");
    context_.statusLog.appendRaw(note);
    return true;
}

void DccOffers::addAndStart(DCCSock&& filled) {
    DCCSock& record = context_.records.add(context_.nextId());
    const int32_t id = record.id;
    filled.id = id;
    filled.serial = record.serial;
    record = std::move(filled);
    if (!StartDccConnection(record)) context_.records.remove(context_.records.findById(id));
}

}  // namespace quib
