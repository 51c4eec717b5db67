#pragma once
// How the DCC offer handling opens and drives DCC windows.  The main window implements it with
// the real chat and transfer windows; tests record the calls.
#include <cstdint>

namespace quib {

struct DCCSock;

class DccWindowOpener {
public:
    virtual ~DccWindowOpener() = default;
    // CHAT connects to the peer; SCHT listens and sends the offer.  False when no window could
    // be made (the record is then removed by the caller).
    virtual bool openChat(DCCSock& record) = 0;
    // SEND: the incoming file (resume, overwrite or the download prompt); SSND: choose the file,
    // listen and send the offer.  False when no window could be made.
    virtual bool openTransfer(DCCSock& record) = 0;
    // A DCC RESUME picked our outgoing offer: sending starts at `position` once the peer
    // connects.
    virtual void resumeRequested(DCCSock& record, uint64_t position) = 0;
    // The peer accepted our DCC RESUME: the incoming transfer connects now.
    virtual void resumeAccepted(DCCSock& record) = 0;
};

}  // namespace quib
