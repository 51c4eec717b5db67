#pragma once
// Receiving a file the peer offered (SEND): we connect to the peer, write what arrives and,
// after every read, send the running total of what is on disk, modulo 2^32, as 4 big-endian
// bytes.  Where the file goes and what to do with a file of that name already there come in
// with startReceive; the record's awaitingAccept (set once our DCC RESUME went out) and
// resumePosition are kept up to date.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "core/dcc/DccTransfer.h"
#include "core/dcc/ReceivePolicy.h"

namespace quib {

class DccReceiver : public DccTransfer {
    Q_OBJECT
public:
    DccReceiver(Context context, int32_t connectionId, DccTransferView& view,
                std::unique_ptr<TransferClock> clock = nullptr);
    ~DccReceiver() override;

    // SEND: the record's offer.  Asks through the view when the policy says so (the user has
    // not said yes yet, or Resume asks); otherwise resumes or overwrites.  While the prompt is
    // open nothing is connected and no file is touched, and the record's asking is set.  False
    // when the transfer ended at once.
    bool startReceive(const ReceivePolicy& policy);

    // The peer accepted our DCC RESUME: connect now.
    void resumeAccepted();

    // Answers of the download prompt.  Resuming also takes a file that is not there (created
    // new).  Receiving new (the prompt's 받기, offered when no file of the name was there)
    // creates it, or asks again when one has arrived since.  Declining tells the peer with DCC
    // REJECT.
    void receiveNew();
    void receiveResuming();
    void receiveOverwriting();
    void receiveAs(const QString& path);
    void decline();
    // The peer left the server while the prompt was open: the offer ends, unanswered.
    void peerLeft();

    bool sending() const override { return false; }
    // Where the file is written (empty until the user's answer or the policy chose it).
    const QString& targetPath() const { return targetPath_; }

protected:
    void release() override;

private:
    void ask(const ReceivePolicy& policy, const std::string& name);
    // What the prompt was opened with, to open it again.
    ReceivePolicy askedPolicy_;
    std::string askedName_;
    void settle();
    void beginResume();
    bool createTarget(const QString& path);
    bool answerable() const;
    // Reaches the peer: connects to its offer, or for a passive offer listens and answers it.
    void reachPeer();
    void connectToPeer();
    void listenForPeer();
    void onListenEvent(int event, int error);
    void onDataEvent(int event, int error);
    void onConnected();
    void drainReceived();
    int64_t takeIntoFile();
    int64_t takeThroughBuffer();
    bool writeReceived(const char* data, int64_t length);
    bool flushAcknowledgements();
    void completeReceive();

    // The offer, copied from the record.
    std::string peerAddress_;
    std::string peerPort_;
    std::string offeredName_;
    std::string token_;  // of a passive offer
    std::unique_ptr<Socket> listener_;

    QString targetPath_;
    bool resumeRequested_ = false;
    bool finishing_ = false;  // complete, the last acknowledgement still queued
    bool spliceToFile_ = true;  // the kernel moves the bytes into the file (until it cannot)

    // Acknowledgements not yet taken by the socket (never more than two).
    unsigned char ackRest_[4] = {};
    int ackRestLength_ = 0;
    bool ackDue_ = false;
};

}  // namespace quib
