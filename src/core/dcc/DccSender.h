#pragma once
// Sending a file we offer (SSND): we listen on the first free file port, send the offer
// through the server and stream the file to the one peer that connects, reading its 4-byte
// running totals until the last one counts the whole file.  The record's offerSettled is kept
// up to date: a DCC RESUME may pick the offer until the peer connects.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccTransfer.h"

namespace quib {

class DccSender : public DccTransfer {
    Q_OBJECT
public:
    // ports: where our offers listen.
    DccSender(Context context, int32_t connectionId, DccTransferView& view,
              DccPortRange ports = kFilePorts, std::unique_ptr<TransferClock> clock = nullptr);
    ~DccSender() override;

    // SSND: opens the chosen file (CP949 path), listens on the first free file port and sends
    // the offer through the server.  False when the transfer ended at once.
    bool startSend(const std::string& path);

    // Our offer was picked by a DCC RESUME: sending starts there once the peer connects.
    // False (and nothing changes) when the offer no longer waits or the position lies past the
    // end of the file.
    bool resumeFrom(uint64_t position);
    // The peer sent DCC REJECT for our offer: listening stops and the window stays, saying so.
    // False when the offer no longer waits (the peer is connected, or it ended).
    bool rejected();
    // The peer answered our passive offer with where it listens: we connect there.  False
    // when the offer no longer waits.
    bool answeredAt(std::string_view addressText, std::string_view portText);

    bool sending() const override { return true; }
    uint16_t listenPort() const { return listenPort_; }

protected:
    void release() override;

private:
    bool listenAndOffer();
    void onListenEvent(int event, int error);
    void onPeerAccepted();
    void onPeerConnected(int error);
    // The peer is there (accepted or connected to): the file starts to move.
    void startStreaming();
    void onDataEvent(int event, int error);
    void pump();
    void readAcknowledgements();

    const DccPortRange ports_;
    std::unique_ptr<Socket> listener_;
    uint16_t listenPort_ = 0;
    bool awaitingAnswer_ = false;  // our passive offer waits for the peer's address

    // The kernel copies the file to the socket itself (until it says it cannot for this file).
    bool sendFromKernel_ = true;
    // The part of the block the socket has not taken (the read-and-send way).
    int64_t bufferStart_ = 0;
    int64_t bufferEnd_ = 0;

    // Bytes of an acknowledgement split across reads.
    unsigned char ackPartial_[4] = {};
    int ackPartialLength_ = 0;
};

}  // namespace quib
