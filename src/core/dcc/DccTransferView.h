#pragma once
// What a file transfer tells its window.  The window only shows it; every figure lives in the
// engine.  Texts are CP949 bytes.
#include <cstdint>
#include <string>

namespace quib {

struct DownloadOffer;

enum class TransferState {
    Waiting,        // for the peer to connect or to be reached
    WaitingResume,  // for the peer's answer to our DCC RESUME
    Transferring,
    Disconnected,  // shown for the moment before the window closes
    Rejected,      // the peer refused our offer: nothing more happens, the window stays
};

enum class TransferEnd { Completed, Disconnected, Cancelled, TimedOut, Declined, Failed, Rejected };

class DccTransferView {
public:
    virtual ~DccTransferView() = default;
    // Sending: the file is open and about to be offered.
    virtual void showSending(const std::string& path, uint64_t size,
                             const std::string& peerNick) = 0;
    // Receiving: the peer is connected.
    virtual void showReceiving(const std::string& fileName, uint64_t size,
                               const std::string& peerNick) = 0;
    virtual void stateChanged(TransferState state) = 0;
    // count of total: acknowledged (sending) or held (receiving) bytes.
    virtual void progressChanged(uint64_t count, uint64_t total) = 0;
    // Every second rate tick: the rate and the time left (either may be empty).
    virtual void rateChanged(const std::string& rate, const std::string& timeLeft) = 0;
    // The caller's policy asks: show the download prompt.  Its answer comes back through the
    // receiver's receiveResuming / receiveOverwriting / receiveAs / decline.
    virtual void askHowToReceive(const DownloadOffer& offer) = 0;
    // Something the user must be told in a box (texts CP949).  When it ends the transfer,
    // the sockets and the file are already closed and transferEnded(Failed) follows.
    virtual void showProblem(const std::string& text, const std::string& caption) = 0;
    // The transfer is over (sockets and file already closed): the window closes.  Not told
    // when the peer rejects our offer: that window stays with its state until the user closes
    // it.
    virtual void transferEnded(TransferEnd end) = 0;
};

}  // namespace quib
