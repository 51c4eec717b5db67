#pragma once
// Entry points for private CTCP DCC requests and for offers of our own.  The server connection
// routes to them; the DCC engines fill them in.  The base class does nothing.
#include <string>

namespace quib {

struct DCCSock;

class DccOfferHandler {
public:
    virtual ~DccOfferHandler() = default;
    // body: the CTCP text between the opening \x01 and the next \x01 (or the end).
    virtual void OnDccChatOffer(const std::string& /*peerNick*/, const std::string& /*body*/) {}
    virtual void OnDccSendOffer(const std::string& /*peerNick*/, const std::string& /*body*/) {}
    virtual void OnDccResume(const std::string& /*peerNick*/, const std::string& /*body*/) {}
    virtual void OnDccAccept(const std::string& /*peerNick*/, const std::string& /*body*/) {}
    // A CTCP reply (in a NOTICE) "DCC REJECT ...": the peer refuses an offer of ours.
    virtual void OnDccReject(const std::string& /*peerNick*/, const std::string& /*body*/) {}
    // Another user changed nick (NICK): what we still send about their offers goes to the new
    // nick.
    virtual void OnPeerNickChange(const std::string& /*oldNick*/, const std::string& /*newNick*/) {}
    // Another user left the server (QUIT): their offers still waiting for the user's answer
    // end, so that nothing goes to whoever takes the nick next.
    virtual void OnPeerQuit(const std::string& /*nick*/) {}
    // A record already in the list with kind and peer filled in: open its window and start it.
    // False when nothing took the record (it is then removed again).
    virtual bool StartDccConnection(DCCSock& /*connection*/) { return false; }
    // Our own offer of kind "SSND" or "SCHT" to the nick: a record is made and started.
    virtual void StartDccOffer(const char* /*kind*/, const std::string& /*nick*/) {}
    // Our own file offer of the file at `path` to the nick, without asking which file.
    virtual void StartDccFileOffer(const std::string& nick, const std::string& /*path*/) {
        StartDccOffer("SSND", nick);
    }
};

}  // namespace quib
