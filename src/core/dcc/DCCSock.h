#pragma once
// The record of one DCC chat or file transfer.
#include <cstdint>
#include <string>

class QObject;

namespace quib {

struct DCCSock {
    int32_t id = 0;
    // Unique for the life of the list, unlike id (the connection's counter starts again at 0
    // with every new server socket while DCC windows live on): a window knows its own record.
    uint64_t serial = 0;
    std::string kind;         // "CHAT", "SEND", "SCHT" or "SSND"
    std::string argument;     // CHAT: the offer's second word; SCHT: "chat"; SEND: file name;
                              // SSND: the name our offer carries
    std::string peerAddress;  // unsigned decimal text, as received
    std::string peerPort;     // decimal text; SSND: the port our offer listens on, or (passive)
                              // the port the peer's answer names
    std::string sizeText;     // SEND: announced size
    QObject* sendWindow = nullptr;
    QObject* chatWindow = nullptr;
    std::string peerNick;
    bool offerSettled = true;
    bool awaitingAccept = false;
    uint64_t resumePosition = 0;
    // A peer's offer whose prompt waits for the user: nothing is connected or written yet.
    bool asking = false;
    // A passive offer's token: the peer's (CHAT, SEND: we listen and answer with it) or ours
    // (SCHT, SSND: the peer listens, answers with it, and we connect).  Empty: an active offer.
    std::string token;
    // SSND: the file named on the command line ("/dcc send nick file"); empty: ask for one.
    std::string localPath;
};

}  // namespace quib
