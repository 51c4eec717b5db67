#include "core/dcc/DccTransfer.h"

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/TimerTransferClock.h"
#include "core/dcc/TransferTexts.h"
#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"

namespace quib {

namespace {
uint64_t serialOf(const DCCSock* record) {
    return record ? record->serial : 0;
}
}  // namespace

DccTransfer::DccTransfer(Context context, int32_t connectionId, DccTransferView& view,
                         std::unique_ptr<TransferClock> clock)
    : context_(context),
      connectionId_(connectionId),
      view_(view),
      clock_(clock ? std::move(clock) : std::make_unique<TimerTransferClock>()),
      serial_(serialOf(context.connections.findById(connectionId))) {
    clock_->setTickHandler([this](TransferTimer timer) { onTick(timer); });
}

DccTransfer::~DccTransfer() {
    clock_->setTickHandler({});
    if (sock_) sock_->setEventHandler({});
    context_.connections.remove(record());
}

// Our record, if it is still there.  Ids start again at 0 with every new server connection
// while transfer windows live on, so a later record may carry our id: it is not ours.
DCCSock* DccTransfer::record() const {
    DCCSock* found = context_.connections.findById(connectionId_);
    return found && found->serial == serial_ ? found : nullptr;
}

void DccTransfer::startWaiting() {
    timeoutTicks_ = 0;
    rateSampleDue_ = true;
    clock_->start(TransferTimer::TimeOut);
    view_.stateChanged(TransferState::Waiting);
}

void DccTransfer::startMoving() {
    clock_->stop(TransferTimer::TimeOut);
    clock_->start(TransferTimer::Rate);
    timeoutTicks_ = 0;
}

char* DccTransfer::blockBuffer() {
    if (buffer_.empty()) buffer_.resize(size_t(kBlockSize));
    return buffer_.data();
}

void DccTransfer::onTick(TransferTimer timer) {
    if (ended_) return;
    if (timer == TransferTimer::TimeOut)
        timeOutTick();
    else
        rateTick();
}

void DccTransfer::timeOutTick() {
    if (++timeoutTicks_ > kTimeOutTicks) end(TransferEnd::TimedOut);
}

void DccTransfer::rateTick() {
    if (rateSampleDue_) {
        rateBase_ = position_;
        rateSampleDue_ = false;
        return;
    }
    const uint64_t moved = position_ - rateBase_;
    const uint64_t rate = moved / 2;
    view_.rateChanged(transferRateText(moved), remainingTimeText(total_, position_, rate));
    rateSampleDue_ = true;
}

const std::string& DccTransfer::currentPeerNick() {
    if (const DCCSock* r = record()) peerNick_ = r->peerNick;
    return peerNick_;
}

void DccTransfer::release() {
    sock_.reset();
    file_.close();
}

void DccTransfer::finish(TransferEnd reason) {
    ended_ = true;
    endReason_ = reason;
    clock_->stop(TransferTimer::TimeOut);
    clock_->stop(TransferTimer::Rate);
    // Whatever its prompt was waiting for is settled now.
    if (DCCSock* r = record()) r->asking = false;
    release();
}

void DccTransfer::end(TransferEnd reason) {
    if (ended_) return;
    finish(reason);
    if (reason == TransferEnd::Disconnected) view_.stateChanged(TransferState::Disconnected);
    view_.transferEnded(reason);
}

// Everything is closed before the view hears of the problem: the window shows it in a modal
// box, and nothing of this transfer may run underneath it.
void DccTransfer::fail(const std::string& text) {
    if (ended_) return;
    finish(TransferEnd::Failed);
    view_.showProblem(text, cp949::fromUtf8("DCC 파일전송 에러"));
    view_.transferEnded(TransferEnd::Failed);
}

void DccTransfer::failOnFile(const char* utf8Text, int systemError) {
    const QString reason = systemError != 0 ? qt_error_string(systemError) : file_.errorString();
    fail(cp949::fromUtf8(utf8Text) + "\n" + cp949::fromUnicode(file_.fileName()) + "\n(" +
         cp949::fromUnicode(reason) + ")");
}

void DccTransfer::cancel() {
    end(TransferEnd::Cancelled);
}

}  // namespace quib
