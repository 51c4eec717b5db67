#include "core/dcc/DccOffers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DccAddress.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"

namespace quib {

DccOffers::DccOffers(DccOfferContext context, DccWindowOpener& windows)
    : context_(std::move(context)), windows_(windows) {}

namespace {

bool echoable(std::string_view word) {
    return std::none_of(word.begin(), word.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

}  // namespace

// A request must come from a nick: one from a server's name (or a prefix without one) has
// nobody to ask about, to answer or to resume with; its replies would go out to "".  A nick
// with a control byte could never be answered in a line of its own either.

void DccOffers::OnDccChatOffer(const std::string& peerNick, const std::string& body) {
    if (peerNick.empty() || !echoable(peerNick)) return;
    const auto request = parseDccChat(body);
    if (!request) return;
    const std::string_view port = request->port;
    const bool hasToken = !request->token.empty();
    DCCSock filled;
    filled.kind = "CHAT";
    filled.argument = dccField(request->argument, DccFieldWidth::Argument);
    filled.peerAddress = dccField(request->address, DccFieldWidth::Address);
    filled.peerPort = dccField(port, DccFieldWidth::Port);
    filled.peerNick = dccField(peerNick, DccFieldWidth::Nick);
    filled.token = dccField(request->token, DccFieldWidth::Address);
    if (hasToken && dccPortFromText(port)) {
        passiveAnswer("SCHT", std::move(filled));
        return;
    }
    if (refuseEndpoint(filled, port, hasToken)) return;
    receive(std::move(filled));
}

void DccOffers::OnDccSendOffer(const std::string& peerNick, const std::string& body) {
    if (peerNick.empty() || !echoable(peerNick)) return;
    const auto request = parseDccSend(body);
    if (!request) return;
    DCCSock filled;
    filled.kind = "SEND";
    filled.argument = dccField(request->fileName, DccFieldWidth::Argument);
    filled.peerAddress = dccField(request->address, DccFieldWidth::Address);
    filled.peerPort = dccField(request->port, DccFieldWidth::Port);
    filled.sizeText = dccField(request->size, DccFieldWidth::Size);
    filled.peerNick = dccField(peerNick, DccFieldWidth::Nick);
    filled.token = dccField(request->token, DccFieldWidth::Address);
    const bool hasToken = !request->token.empty();
    if (hasToken && dccPortFromText(request->port)) {
        passiveAnswer("SSND", std::move(filled));
        return;
    }
    if (refuseEndpoint(filled, request->port, hasToken)) return;
    receive(std::move(filled));
}

void DccOffers::passiveAnswer(const char* kind, DCCSock&& answer) {
    const std::vector<DCCSock*> ours = context_.records.matching([&](const DCCSock& r) {
        return r.kind == kind && !r.token.empty() && r.token == answer.token &&
               cp949::equalsIgnoringCase(r.peerNick, answer.peerNick);
    });
    if (ours.empty()) return;
    if (refuseEndpoint(answer, answer.peerPort, false)) return;
    DCCSock& record = *ours.front();
    record.peerAddress = answer.peerAddress;
    record.peerPort = answer.peerPort;
    windows_.passiveAnswered(record);
}

void DccOffers::receive(DCCSock&& filled) {
    if (filled.kind == "SEND" && windows_.isProgramFile(filled)) {
        refuse(filled, cp949::fromUtf8(" 님이 보낸 파일의 이름이 이 프로그램이 쓰는 파일(설정, "
                                       "서버 목록, 인증서, 비밀번호, 프로그램 자신)과 같습니다."));
        return;
    }
    // Offers taken at once are asked about after all while kMaxPrompts of the peers' chats and
    // transfers are open: no one can open windows and connections without end.
    const auto peers = [](const DCCSock& r) { return r.kind == "SEND" || r.kind == "CHAT"; };
    const bool asking =
        !windows_.autoAccept() || context_.records.matching(peers).size() >= kMaxPrompts;
    if (refuseUnwanted(filled, asking)) return;
    filled.asking = asking;
    addAndStart(std::move(filled));
}

void DccOffers::OnDccResume(const std::string& peerNick, const std::string& body) {
    if (peerNick.empty() || !echoable(peerNick)) return;
    const auto request = parseDccResume(body);
    if (!request) return;
    // The reply echoes the port and the token: a line end or any other control byte
    // in them (a lone CR passes the server's line cutting) would end our line early and make
    // the rest a command of the peer's choosing.
    if (!echoable(request->port) || !echoable(request->token)) return;
    // Only our own open file offer to that nick is resumed: an active one by the port it listens
    // on, a passive one by its token.  Anything else (another nick's offer, a port we do not
    // listen on) is not this peer's to move, and gets no answer.
    const std::string nick = dccField(peerNick, DccFieldWidth::Nick);
    const std::vector<DCCSock*> ours = context_.records.matching([&](const DCCSock& r) {
        if (r.kind != "SSND" || r.offerSettled || !cp949::equalsIgnoringCase(r.peerNick, nick))
            return false;
        if (request->token.empty()) return r.token.empty() && r.peerPort == request->port;
        return r.token == request->token;
    });
    if (ours.empty()) return;
    DCCSock& record = *ours.front();
    // The sending window takes a position within the file only.
    if (!windows_.resumeRequested(record, request->position)) return;
    record.offerSettled = true;  // a second request finds nothing
    const std::string port = dccField(request->port, DccFieldWidth::Port);
    context_.server.sendLine(dccAcceptReply(nick, port, request->position,
                                            dccField(request->token, DccFieldWidth::Address)));
}

void DccOffers::OnDccAccept(const std::string& peerNick, const std::string& body) {
    if (peerNick.empty() || !echoable(peerNick)) return;
    const auto request = parseDccResume(body);
    if (!request) return;
    // Only an answer to a DCC RESUME we sent, from the nick whose offer it resumes.
    const std::string nick = dccField(peerNick, DccFieldWidth::Nick);
    const std::vector<DCCSock*> found = context_.records.matching([&](const DCCSock& r) {
        return r.kind == "SEND" && r.awaitingAccept &&
               cp949::equalsIgnoringCase(r.peerNick, nick) && r.peerPort == request->port &&
               r.resumePosition == request->position && r.token == request->token;
    });
    if (found.empty()) return;
    DCCSock* record = found.front();
    record->awaitingAccept = false;
    windows_.resumeAccepted(*record);
}

void DccOffers::OnDccReject(const std::string& peerNick, const std::string& body) {
    if (peerNick.empty() || !echoable(peerNick)) return;
    const auto request = parseDccReject(body);
    if (!request) return;
    const std::string nick = dccField(peerNick, DccFieldWidth::Nick);
    const std::string kind = request->kind == "CHAT"   ? "SCHT"
                             : request->kind == "SEND" ? "SSND"
                                                       : "";
    if (kind.empty()) return;
    const std::string fileName = dccField(request->argument, DccFieldWidth::Argument);
    // Our waiting offers to that nick, oldest first; a file offer also by the name it carries.
    // The window says whether its offer still waits (a chat may be connected already).
    const std::vector<DCCSock*> candidates = context_.records.matching([&](const DCCSock& r) {
        return r.kind == kind && cp949::equalsIgnoringCase(r.peerNick, nick) &&
               (kind == "SCHT" || (!r.offerSettled && r.argument == fileName));
    });
    for (DCCSock* record : candidates)
        if (windows_.offerRejected(*record)) return;
}

void DccOffers::OnPeerNickChange(const std::string& oldNick, const std::string& newNick) {
    if (oldNick.empty()) return;
    if (newNick.empty() || !echoable(newNick)) {
        OnPeerQuit(oldNick);
        return;
    }
    const std::string from = dccField(oldNick, DccFieldWidth::Nick);
    const std::string to = dccField(newNick, DccFieldWidth::Nick);
    const auto theirs = [&](const DCCSock& r) {
        return cp949::equalsIgnoringCase(r.peerNick, from);
    };
    for (DCCSock* record : context_.records.matching(theirs)) record->peerNick = to;
}

void DccOffers::OnPeerQuit(const std::string& nick) {
    const std::string gone = dccField(nick, DccFieldWidth::Nick);
    const auto waiting = [&](const DCCSock& r) {
        return r.asking && cp949::equalsIgnoringCase(r.peerNick, gone);
    };
    // Ending one prompt may remove its record: the others are found again by id and serial.
    std::vector<std::pair<int32_t, uint64_t>> ended;
    for (const DCCSock* record : context_.records.matching(waiting))
        ended.emplace_back(record->id, record->serial);
    for (const auto& [id, serial] : ended) {
        DCCSock* record = context_.records.findById(id);
        if (!record || record->serial != serial) continue;
        note(*record, " 요청이 끝났습니다: ", cp949::fromUtf8(" 님이 서버를 떠났습니다."));
        windows_.peerLeft(*record);
        record = context_.records.findById(id);
        if (record && record->serial == serial) context_.records.remove(record);
    }
}

bool DccOffers::StartDccConnection(DCCSock& connection) {
    connection.offerSettled = true;
    connection.resumePosition = 0;
    connection.awaitingAccept = false;
    if (connection.kind == "CHAT")
        return connection.asking ? windows_.askChat(connection) : windows_.openChat(connection);
    if (connection.kind == "SCHT") return windows_.openChat(connection);
    if (connection.kind == "SEND" || connection.kind == "SSND")
        return windows_.openTransfer(connection);
    return false;
}

bool DccOffers::refuseEndpoint(const DCCSock& offer, std::string_view port, bool hasToken) {
    const DccEndpointRefusal refusal =
        dccEndpointRefusal(offer.peerAddress, port, hasToken, context_.server.localIpAddress());
    if (refusal == DccEndpointRefusal::None) return false;
    std::string why = cp949::fromUtf8(" 님이 보낸 주소(");
    why += dccAddressForDisplay(offer.peerAddress);
    why += cp949::fromUtf8(")나 포트(");
    why += dccField(port, DccFieldWidth::Port);
    why += cp949::fromUtf8(")로는 연결하지 않습니다. ");
    why += cp949::fromUtf8(dccEndpointRefusalText(refusal));
    refuse(offer, why);
    return true;
}

bool DccOffers::refuseUnwanted(const DCCSock& offer, bool asking) {
    if (windows_.ignores(offer.peerNick)) {
        refuse(offer, cp949::fromUtf8(" 님은 무시하는 중입니다."));
        return true;
    }
    if (!asking) return false;
    const auto nicksPrompt = [&](const DCCSock& r) {
        return r.asking && cp949::equalsIgnoringCase(r.peerNick, offer.peerNick);
    };
    if (!context_.records.matching(nicksPrompt).empty()) {
        refuse(offer, cp949::fromUtf8(" 님이 보낸 다른 요청에 아직 답하지 않았습니다."));
        return true;
    }
    if (context_.records.matching([](const DCCSock& r) { return r.asking; }).size() >=
        kMaxPrompts) {
        refuse(offer, cp949::fromUtf8(" 님의 요청입니다. 답을 기다리는 DCC 요청이 이미 ") +
                          std::to_string(kMaxPrompts) +
                          cp949::fromUtf8("개라서 더 받지 않습니다."));
        return true;
    }
    return false;
}

void DccOffers::refuse(const DCCSock& offer, const std::string& why) {
    note(offer, " 요청을 받지 않았습니다: ", why);
}

void DccOffers::note(const DCCSock& offer, const char* utf8What, const std::string& why) {
    std::string note = cp949::fromUtf8("DCC ");
    note += offer.kind;
    if (offer.kind == "SEND") note += " " + offer.argument;
    std::string rest = cp949::fromUtf8(utf8What);
    rest += offer.peerNick;
    rest += why;
    // A file name from a UTF-8 network: the rest of the line goes in UTF-8 too, so that the
    // status window reads the line as one.
    const bool utf8Name = offer.kind == "SEND" && DisplayEncoding::showAsUtf8(offer.argument);
    note += utf8Name ? DisplayEncoding::asUtf8(rest) : rest;
    note += "\r\n";
    context_.statusLog.appendRaw(note);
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
