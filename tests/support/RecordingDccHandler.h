#pragma once
// A DCC handler that records every call it gets, in order, and says yes to every start.
#include <string>
#include <vector>

#include "core/dcc/DCCSock.h"
#include "core/irc/DccOfferHandler.h"

namespace quib::test {

class RecordingDccHandler : public DccOfferHandler {
public:
    void OnDccChatOffer(const std::string& nick, const std::string& body) override {
        calls.push_back("CHAT|" + nick + "|" + body);
    }
    void OnDccSendOffer(const std::string& nick, const std::string& body) override {
        calls.push_back("SEND|" + nick + "|" + body);
    }
    void OnDccResume(const std::string& nick, const std::string& body) override {
        calls.push_back("RESUME|" + nick + "|" + body);
    }
    void OnDccAccept(const std::string& nick, const std::string& body) override {
        calls.push_back("ACCEPT|" + nick + "|" + body);
    }
    void OnDccReject(const std::string& nick, const std::string& body) override {
        calls.push_back("REJECT|" + nick + "|" + body);
    }
    void OnPeerNickChange(const std::string& oldNick, const std::string& newNick) override {
        calls.push_back("NICK|" + oldNick + "|" + newNick);
    }
    void OnPeerQuit(const std::string& nick) override { calls.push_back("QUIT|" + nick); }
    bool StartDccConnection(DCCSock& record) override {
        calls.push_back("START|" + record.kind + "|" + record.peerNick + "|" + record.argument +
                        "|" + std::to_string(record.id));
        started.push_back(record.kind + " " + record.peerNick +
                          (record.argument.empty() ? "" : " " + record.argument));
        return true;
    }

    std::vector<std::string> calls;
    // Only the starts, as "kind peer" or "kind peer argument": what a window asked for, without
    // the record ids the list handed out.
    std::vector<std::string> started;
};

}  // namespace quib::test
