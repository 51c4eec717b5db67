#pragma once
// One DCC file transfer: sending a file we offered (SSND) or receiving one the peer offered
// (SEND).  The engine owns its sockets, file and timers, speaks the wire format (raw file bytes
// one way; after every read the receiver's total, modulo 2^32, as 4 big-endian bytes the other
// way) and tells its window what changed.  It keeps the record's offerSettled, awaitingAccept
// and resumePosition up to date and removes the record when it is destroyed.
#include <QFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccTransferView.h"
#include "core/dcc/TransferClock.h"

namespace quib {

class AppPaths;
class DccConnectionList;
class IrcServer;
class Prompter;
class Socket;
struct DCCSock;

class DccTransfer : public QObject {
    Q_OBJECT
public:
    struct Context {
        IrcServer& server;
        DccConnectionList& connections;
        const AppPaths& paths;  // settings.ini: Download and Resume of [MyInfo]
        Prompter& prompter;
        QObject* boxOwner = nullptr;      // the window message boxes belong to
        DccPortRange ports = kFilePorts;  // where our offers listen
    };

    // File data moves in blocks of this size; one socket event moves at most kEventBudget
    // bytes before the loop gets its turn (a fast peer on loopback never makes the socket
    // block, and the windows must still paint).
    static constexpr int64_t kBlockSize = 512 * 1024;
    static constexpr int64_t kEventBudget = 8 * 1024 * 1024;
    // The waiting time-out gives up after this many 1-second ticks without a peer.
    static constexpr int kTimeOutTicks = 30;

    DccTransfer(Context context, int32_t connectionId, DccTransferView& view,
                std::unique_ptr<TransferClock> clock = nullptr);
    ~DccTransfer() override;

    // SEND: the record's offer.  Reads Download and Resume afresh, then resumes (0),
    // overwrites (1) or asks through the view (2).  False when the transfer ended at once.
    bool startReceive();
    // SSND: opens the chosen file (CP949 path), listens on the first free file port and sends
    // the offer through the server.  False when the transfer ended at once.
    bool startSend(const std::string& path);

    // Our offer was picked by a DCC RESUME: sending starts there once the peer connects.
    void resumeFrom(uint64_t position);
    // The peer accepted our DCC RESUME: connect now.
    void resumeAccepted();

    // Answers of the download prompt.
    void receiveResuming();
    void receiveOverwriting();
    void receiveAs(const QString& path);
    void decline();

    void cancel();  // the user stopped the transfer

    bool sending() const { return sending_; }
    bool ended() const { return ended_; }
    TransferEnd endReason() const { return endReason_; }
    uint64_t position() const { return position_; }
    uint64_t total() const { return total_; }
    uint16_t listenPort() const { return listenPort_; }
    QString filePath() const { return file_.fileName(); }
    int32_t connectionId() const { return connectionId_; }

private:
    DCCSock* record() const;
    void onTick(TransferTimer timer);
    void timeOutTick();
    void rateTick();
    void fail(const std::string& text, const std::string& caption);
    void end(TransferEnd reason);

    // receiving
    void beginResume();
    bool createTarget(const QString& path);
    void connectToPeer();
    void onDataEvent(int event, int error);
    void onReceiverConnected();
    void drainReceived();
    bool writeReceived(const char* data, int64_t length);
    void queueAcknowledgement();
    bool flushAcknowledgements();
    void completeReceive();

    // sending
    bool listenAndOffer();
    void onListenEvent(int event, int error);
    void onPeerAccepted();
    void pump();
    void readAcknowledgements();

    Context context_;
    const int32_t connectionId_;
    DccTransferView& view_;
    std::unique_ptr<TransferClock> clock_;
    const uint64_t serial_;  // of our record: a later record with our id is not ours

    bool sending_ = false;
    bool ended_ = false;
    TransferEnd endReason_ = TransferEnd::Cancelled;
    bool connected_ = false;

    // The peer and the offer, copied from the record.
    std::string peerNick_;
    std::string peerAddress_;
    std::string peerPort_;
    std::string offeredName_;

    QFile file_;
    QString targetPath_;  // receiving: where the file goes
    std::string downloadDir_;
    bool resumeRequested_ = false;

    std::unique_ptr<Socket> listener_;
    std::unique_ptr<Socket> sock_;
    uint16_t listenPort_ = 0;

    uint64_t position_ = 0;  // sent (sending) or held, resumed start included (receiving)
    uint64_t total_ = 0;     // file size (sending) or announced size (receiving)

    std::vector<char> buffer_;
    int64_t bufferStart_ = 0;  // sending: the part of the block the socket has not taken
    int64_t bufferEnd_ = 0;
    bool finishing_ = false;  // receiving: complete, the last acknowledgement still queued

    // receiving: acknowledgements not yet taken by the socket (never more than two)
    unsigned char ackRest_[4] = {};
    int ackRestLength_ = 0;
    bool ackDue_ = false;

    // sending: bytes of an acknowledgement split across reads
    unsigned char ackPartial_[4] = {};
    int ackPartialLength_ = 0;

    int timeoutTicks_ = 0;
    bool rateSampleDue_ = true;
    uint64_t rateBase_ = 0;
};

}  // namespace quib
