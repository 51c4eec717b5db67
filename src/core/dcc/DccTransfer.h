#pragma once
// What both directions of a DCC file transfer share: the record they keep and remove, the
// waiting time-out and the rate sample of their clock, the data socket and the file, and the
// one way a transfer ends.  DccSender offers a file of ours (SSND); DccReceiver takes one the
// peer offered (SEND).  Neither reads settings nor opens a box: what the user chose comes in
// from the caller, and problems go out to the view.
#include <QFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dcc/DccTransferView.h"
#include "core/dcc/TransferClock.h"

namespace quib {

class DccConnectionList;
class IrcServer;
class Socket;
struct DCCSock;

class DccTransfer : public QObject {
    Q_OBJECT
public:
    struct Context {
        IrcServer& server;
        DccConnectionList& connections;
    };

    // File data moves in blocks of this size; one socket event moves at most kEventBudget
    // bytes before the loop gets its turn (a fast peer on loopback never makes the socket
    // block, and the windows must still paint).
    static constexpr int64_t kBlockSize = 512 * 1024;
    static constexpr int64_t kEventBudget = 8 * 1024 * 1024;
    // The waiting time-out gives up after this many 1-second ticks without a peer.
    static constexpr int kTimeOutTicks = 30;

    ~DccTransfer() override;

    void cancel();  // the user stopped the transfer

    virtual bool sending() const = 0;
    bool ended() const { return ended_; }
    TransferEnd endReason() const { return endReason_; }
    uint64_t position() const { return position_; }
    uint64_t total() const { return total_; }
    QString filePath() const { return file_.fileName(); }
    int32_t connectionId() const { return connectionId_; }

protected:
    DccTransfer(Context context, int32_t connectionId, DccTransferView& view,
                std::unique_ptr<TransferClock> clock);

    DCCSock* record() const;
    // The peer's nick now, from our record while it is there: it follows the peer's nick
    // changes.  What goes to the peer is addressed with it.
    const std::string& currentPeerNick();
    // The waiting phase: the time-out runs and the view says so.
    void startWaiting();
    // The peer is there: the time-out gives way to the rate sample.
    void startMoving();
    void end(TransferEnd reason);
    // Ends without telling the view the transfer is over: the window stays.
    void finish(TransferEnd reason);
    // Ends with a box, captioned as a transfer error.
    void fail(const std::string& text);
    // fail() naming the file and what went wrong with it.
    // `systemError`: the errno of a write made past the file object, 0 for the file's own.
    void failOnFile(const char* utf8Text, int systemError = 0);
    // Gives up the file, the sockets and anything else the direction holds; end() calls it
    // before it tells the view.
    virtual void release();
    // Room for one block of file data, made on first use.
    char* blockBuffer();

    Context context_;
    const int32_t connectionId_;
    DccTransferView& view_;
    std::unique_ptr<TransferClock> clock_;

    bool ended_ = false;
    bool connected_ = false;
    std::string peerNick_;
    QFile file_;
    std::unique_ptr<Socket> sock_;
    uint64_t position_ = 0;  // sent (sending) or held, resumed start included (receiving)
    uint64_t total_ = 0;     // file size (sending) or announced size (receiving)

private:
    void onTick(TransferTimer timer);
    void timeOutTick();
    void rateTick();

    const uint64_t serial_;  // of our record: a later record with our id is not ours
    TransferEnd endReason_ = TransferEnd::Cancelled;
    std::vector<char> buffer_;
    int timeoutTicks_ = 0;
    bool rateSampleDue_ = true;
    uint64_t rateBase_ = 0;
};

}  // namespace quib
