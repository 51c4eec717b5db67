#pragma once
// How the DCC offer handling opens and drives DCC windows.  The main window implements it with
// the real chat and transfer windows; tests record the calls.
#include <cstdint>
#include <string>

namespace quib {

struct DCCSock;

class DccWindowOpener {
public:
    virtual ~DccWindowOpener() = default;
    // CHAT connects to the peer; SCHT listens and sends the offer.  False when no window could
    // be made (the record is then removed by the caller).
    virtual bool openChat(DCCSock& record) = 0;
    // A peer's chat offer (CHAT, asking set) waits for the user's yes: show the chat prompt.
    // Accepted, the record's chat window opens and connects; refused or unanswered, the record
    // goes.  False when no prompt could be shown (the caller removes the record).
    virtual bool askChat(DCCSock& record) = 0;
    // SEND: the incoming file (resume, overwrite or the download prompt); SSND: choose the file,
    // listen and send the offer.  False when no window could be made.
    virtual bool openTransfer(DCCSock& record) = 0;
    // A DCC RESUME picked our outgoing offer: sending starts at `position` once the peer
    // connects.  False when the offer does not take it (a position past the end of the file,
    // or the offer no longer waits): no DCC ACCEPT goes out.
    virtual bool resumeRequested(DCCSock& record, uint64_t position) = 0;
    // The peer accepted our DCC RESUME: the incoming transfer connects now.
    virtual void resumeAccepted(DCCSock& record) = 0;
    // The peer refused our offer (SSND or SCHT): it stops listening and its window says so.
    // False when that offer was no longer waiting.
    virtual bool offerRejected(DCCSock& record) = 0;
    // The peer answered our passive offer (SSND or SCHT) with the address and port now in the
    // record: we connect there.  False when that offer was no longer waiting.
    virtual bool passiveAnswered(DCCSock& /*record*/) { return false; }
    // The peer of an offer whose prompt is still open (asking set) left the server: the prompt
    // closes without an answer and nothing goes to the peer.  The caller removes the record.
    virtual void peerLeft(DCCSock& /*record*/) {}

    // The user's choices, read afresh for every offer.  autoAccept: offers open at once, as
    // they did before anything asked (DccAutoAccept in [MyInfo]).  ignores: the nick's offers
    // are dropped (the prompts' ignore choices).
    virtual bool autoAccept() const { return false; }
    virtual bool ignores(const std::string& /*nick*/) const { return false; }

    // Whether a peer's file offer (SEND) would be stored over one of the program's own files:
    // its settings, server list, favourites, certificate pins, stored secrets or the program
    // itself (downloads go to the program's folder when it runs from a folder of its own).
    virtual bool isProgramFile(const DCCSock& /*offer*/) const { return false; }
};

}  // namespace quib
