#include "core/dcc/DccTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccAddress.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccFileName.h"
#include "core/dcc/DccSocketErrors.h"
#include "core/dcc/DownloadOffer.h"
#include "core/dcc/TimerTransferClock.h"
#include "core/dcc/TransferTexts.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/IniFile.h"
#include "core/platform/Prompter.h"
#include "core/platform/Socket.h"
#include "core/irc/IrcServer.h"

namespace quib {

namespace {
constexpr std::string_view kMyInfo = "MyInfo";
constexpr uint64_t kFourGiB = uint64_t(1) << 32;
constexpr int kResumeAutomatically = 0;
constexpr int kOverwriteAutomatically = 1;

// The announced size: leading decimal digits, 64-bit (offers above 4 GiB exist); a number
// too long for 64 bits stops growing rather than wrapping to a small size.
uint64_t sizeFromText(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::string errorCaption() {
    return cp949::fromUtf8("DCC 파일전송 에러");
}

std::string withCode(const char* prefix, int code) {
    return prefix + std::to_string(code);
}

std::string fileProblem(const char* utf8Text, const QFile& file) {
    return cp949::fromUtf8(utf8Text) + "\n" + cp949::fromUnicode(file.fileName()) + "\n(" +
           cp949::fromUnicode(file.errorString()) + ")";
}

uint64_t serialOf(const DCCSock* record) {
    return record ? record->serial : 0;
}

void putBigEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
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
    if (listener_) listener_->setEventHandler({});
    if (sock_) sock_->setEventHandler({});
    context_.connections.remove(record());
}

// Our record, if it is still there.  Ids start again at 0 with every new server connection
// while transfer windows live on, so a later record may carry our id: it is not ours.
DCCSock* DccTransfer::record() const {
    DCCSock* found = context_.connections.findById(connectionId_);
    return found && found->serial == serial_ ? found : nullptr;
}

// ---- common -------------------------------------------------------------------------------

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

void DccTransfer::end(TransferEnd reason) {
    if (ended_) return;
    ended_ = true;
    endReason_ = reason;
    clock_->stop(TransferTimer::TimeOut);
    clock_->stop(TransferTimer::Rate);
    listener_.reset();
    sock_.reset();
    file_.close();
    if (reason == TransferEnd::Disconnected) view_.stateChanged(TransferState::Disconnected);
    view_.transferEnded(reason);
}

// Ends with a message box.  Everything is closed before the box opens: a box is modal, and
// nothing of this transfer may run underneath it.
void DccTransfer::fail(const std::string& text, const std::string& caption) {
    if (ended_) return;
    ended_ = true;
    endReason_ = TransferEnd::Failed;
    clock_->stop(TransferTimer::TimeOut);
    clock_->stop(TransferTimer::Rate);
    listener_.reset();
    sock_.reset();
    file_.close();
    context_.prompter.message(context_.boxOwner, text, caption);
    view_.transferEnded(TransferEnd::Failed);
}

void DccTransfer::cancel() {
    end(TransferEnd::Cancelled);
}

// ---- receiving ----------------------------------------------------------------------------

bool DccTransfer::startReceive() {
    DCCSock* offer = record();
    if (!offer) return false;
    sending_ = false;
    peerNick_ = offer->peerNick;
    peerAddress_ = offer->peerAddress;
    peerPort_ = offer->peerPort;
    offeredName_ = offer->argument;
    total_ = sizeFromText(offer->sizeText);
    offer->resumePosition = 0;
    timeoutTicks_ = 0;
    rateSampleDue_ = true;
    clock_->start(TransferTimer::TimeOut);
    view_.stateChanged(TransferState::Waiting);

    const IniFile settings(context_.paths.settingsIni());
    downloadDir_ =
        settings.readString(kMyInfo, "Download", context_.paths.downloadFolderWithSeparator());
    const std::string name = confinedFileName(offeredName_);
    targetPath_ = cp949::toUnicode(joinPath(downloadDir_, name));
    if (!QFileInfo(cp949::toUnicode(downloadDir_)).isDir()) {
        fail(cp949::fromUtf8("다운로드 폴더가 없어서 파일을 받을 수 없습니다.\n") + downloadDir_,
             errorCaption());
        return false;
    }

    const int resume = settings.readInteger(kMyInfo, "Resume", 2);
    if (resume == kResumeAutomatically) {
        if (QFileInfo::exists(targetPath_))
            beginResume();
        else
            createTarget(targetPath_);
    } else if (resume == kOverwriteAutomatically) {
        createTarget(targetPath_);
    } else {
        const QFileInfo existing(targetPath_);
        DownloadOffer ask;
        ask.peerNick = peerNick_;
        ask.peerAddress = formatDottedAddress(dccAddressFromText(peerAddress_));
        ask.fileName = name;
        ask.size = total_;
        ask.downloadDir = downloadDir_;
        ask.exists = existing.isFile();
        if (ask.exists) {
            ask.existingSize = uint64_t(existing.size());
            ask.existingTime = existing.lastModified();
        }
        view_.askHowToReceive(ask);
    }
    return !ended_;
}

void DccTransfer::receiveResuming() {
    if (ended_ || sending_ || file_.isOpen() || connected_) return;
    if (QFileInfo(targetPath_).isFile())
        beginResume();
    else
        createTarget(targetPath_);
}

void DccTransfer::receiveOverwriting() {
    if (ended_ || sending_ || file_.isOpen() || connected_) return;
    createTarget(targetPath_);
}

void DccTransfer::receiveAs(const QString& path) {
    if (ended_ || sending_ || file_.isOpen() || connected_) return;
    targetPath_ = path;
    createTarget(targetPath_);
}

void DccTransfer::decline() {
    end(TransferEnd::Declined);
}

// The file stays as it is and grows at its end; the peer is asked to start there.
void DccTransfer::beginResume() {
    file_.setFileName(targetPath_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        fail(fileProblem("이어받을 파일을 열 수 없습니다.", file_), errorCaption());
        return;
    }
    const uint64_t length = uint64_t(file_.size());
    position_ = length;
    resumeRequested_ = true;
    if (DCCSock* offer = record()) offer->resumePosition = length;
    context_.server.sendLine(dccResumeRequest(peerNick_, peerPort_, length));
    view_.stateChanged(TransferState::WaitingResume);
}

void DccTransfer::resumeAccepted() {
    if (ended_ || sending_ || !resumeRequested_ || sock_) return;
    if (DCCSock* offer = record()) offer->awaitingAccept = false;
    connectToPeer();
}

bool DccTransfer::createTarget(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(fileProblem("파일을 만들 수 없습니다.", file_), errorCaption());
        return false;
    }
    position_ = 0;
    if (DCCSock* offer = record()) offer->awaitingAccept = false;
    connectToPeer();
    return !ended_;
}

void DccTransfer::connectToPeer() {
    sock_ = std::make_unique<Socket>();
    if (!sock_->isValid()) {
        const int error = sock_->lastError();
        sock_.reset();
        // The time-out closes the window.
        context_.prompter.message(context_.boxOwner, withCode("socket() failed: ", error),
                                  "Error!");
        return;
    }
    sock_->setEventHandler([this](int event, int error) { onDataEvent(event, error); });
    const auto port = dccPortFromText(peerPort_);
    const int error =
        port ? sock_->connectTo(dccAddressFromText(peerAddress_), *port) : WsaError::AddrNotAvail;
    if (error != 0 && error != WsaError::WouldBlock) {
        sock_.reset();
        context_.prompter.message(context_.boxOwner, withCode("connect() failed: ", error),
                                  "Error!");
    }
}

void DccTransfer::onDataEvent(int event, int error) {
    if (ended_) return;
    if (error != 0 || event == FD_CLOSE) {
        // A receiver that has the whole file is complete even if its last acknowledgement
        // can no longer be delivered.
        end(finishing_ ? TransferEnd::Completed : TransferEnd::Disconnected);
        return;
    }
    switch (event) {
        case FD_CONNECT:
            onReceiverConnected();
            break;
        case FD_READ:
            if (sending_)
                readAcknowledgements();
            else
                drainReceived();
            break;
        case FD_WRITE:
            if (sending_) {
                pump();
            } else if (flushAcknowledgements() && finishing_) {
                end(TransferEnd::Completed);
            }
            break;
        default:
            break;
    }
}

void DccTransfer::onReceiverConnected() {
    connected_ = true;
    clock_->stop(TransferTimer::TimeOut);
    clock_->start(TransferTimer::Rate);
    timeoutTicks_ = 0;
    view_.stateChanged(TransferState::Transferring);
    view_.showReceiving(offeredName_, total_, peerNick_);
    view_.progressChanged(position_, total_);
    // Nothing to come: an empty file, or one resumed at its end.
    if (position_ >= total_) completeReceive();
}

void DccTransfer::drainReceived() {
    if (buffer_.empty()) buffer_.resize(size_t(kBlockSize));
    int64_t moved = 0;
    while (!ended_ && !finishing_ && moved < kEventBudget) {
        const int64_t n = sock_->recv(buffer_.data(), kBlockSize);
        if (n <= 0) break;  // would block, or the end (CLOSE follows)
        moved += n;
        // Bytes beyond the announced size are not ours to write.
        const int64_t wanted = int64_t(std::min<uint64_t>(uint64_t(n), total_ - position_));
        if (!writeReceived(buffer_.data(), wanted)) return;
        position_ += uint64_t(wanted);
        queueAcknowledgement();
        if (!flushAcknowledgements()) {
            end(TransferEnd::Disconnected);
            return;
        }
        if (position_ >= total_) {
            completeReceive();
            return;
        }
    }
    if (!ended_) view_.progressChanged(position_, total_);
}

// Written first, acknowledged after: the peer only ever hears of bytes that are on disk.
bool DccTransfer::writeReceived(const char* data, int64_t length) {
    if (length <= 0) return true;
    const qint64 written = file_.write(data, length);
    if (written == length) return true;
    // What did reach the file stays there for a later resume.
    fail(fileProblem("파일을 저장하지 못해서 받기를 멈춥니다. 받은 부분은 남겨둡니다.", file_),
         errorCaption());
    return false;
}

void DccTransfer::queueAcknowledgement() {
    ackDue_ = true;
}

// Sends what is owed: first the rest of an acknowledgement the socket took only in part (the
// 4-byte framing must hold), then the current total.  Acknowledgements are running totals, so
// a newer one replaces any that never left.  False when the connection is broken.
bool DccTransfer::flushAcknowledgements() {
    if (!sock_) return false;
    while (ackRestLength_ > 0 || ackDue_) {
        if (ackRestLength_ == 0) {
            putBigEndian(ackRest_, static_cast<uint32_t>(position_));  // modulo 2^32
            ackRestLength_ = 4;
            ackDue_ = false;
        }
        const int64_t n = sock_->send(reinterpret_cast<const char*>(ackRest_), ackRestLength_);
        if (n < 0) return sock_->lastError() == WsaError::WouldBlock;
        std::copy(ackRest_ + n, ackRest_ + ackRestLength_, ackRest_);
        ackRestLength_ -= int(n);
        if (n == 0) return true;
    }
    return true;
}

void DccTransfer::completeReceive() {
    view_.progressChanged(position_, total_);
    file_.close();
    finishing_ = true;
    // The last acknowledgement must reach the peer before the socket closes; a full socket
    // finishes on its next WRITE.
    if (ackRestLength_ == 0 && !ackDue_) end(TransferEnd::Completed);
}

// ---- sending ------------------------------------------------------------------------------

bool DccTransfer::startSend(const std::string& path) {
    DCCSock* offer = record();
    if (!offer) return false;
    sending_ = true;
    peerNick_ = offer->peerNick;
    position_ = 0;
    timeoutTicks_ = 0;
    rateSampleDue_ = true;
    clock_->start(TransferTimer::TimeOut);
    view_.stateChanged(TransferState::Waiting);

    file_.setFileName(cp949::toUnicode(path));
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(cp949::fromUtf8("파일을 열 수 없습니다."), errorCaption());
        return false;
    }
    total_ = uint64_t(file_.size());
    view_.showSending(path, total_, peerNick_);
    if (total_ >= kFourGiB) {
        fail(cp949::fromUtf8("파일의 용량이 너무 큽니다. (4기가가 넘는 파일은 FAT시스템에서 "
                             "인식할 수 없으므로 전송할 수 없습니다.)"),
             errorCaption());
        return false;
    }
    if (!listenAndOffer()) return false;
    if (DCCSock* r = record()) r->offerSettled = false;
    return true;
}

bool DccTransfer::listenAndOffer() {
    const auto ownAddress = ownDccAddress(context_.server);
    if (!ownAddress) {
        fail(cp949::fromUtf8("내 IP주소를 알 수 없어서 파일을 보낼 수 없습니다."), errorCaption());
        return false;
    }
    DccListenResult listening = listenOnFreePort(context_.ports);
    if (!listening.socket) {
        if (listening.error == WsaError::AddrInUse)
            fail(cp949::fromUtf8("파일전송에 쓰는 포트(") + std::to_string(context_.ports.first) +
                     "~" + std::to_string(context_.ports.last) +
                     cp949::fromUtf8(")가 모두 사용중이라서 파일을 보낼 수 없습니다. 보내던 "
                                     "파일이 끝난 뒤에 다시 해보세요."),
                 errorCaption());
        else
            fail(cp949::fromUtf8("파일을 보낼 포트를 열 수 없습니다. (에러 ") +
                     std::to_string(listening.error) + ") " +
                     dccBindErrorText(listening.error, DccBindTexts::Transfer),
                 errorCaption());
        return false;
    }
    listener_ = std::move(listening.socket);
    listenPort_ = listening.port;
    listener_->setEventHandler([this](int event, int error) { onListenEvent(event, error); });

    const std::string shortName = offeredShortName(cp949::fromUnicode(file_.fileName()));
    context_.server.sendLine(dccSendNotice(peerNick_, shortName, *ownAddress));
    context_.server.sendLine(
        dccSendRequest(peerNick_, shortName, *ownAddress, listenPort_, total_));
    return true;
}

void DccTransfer::resumeFrom(uint64_t position) {
    if (ended_ || !sending_ || connected_) return;
    position_ = position;
}

void DccTransfer::onListenEvent(int event, int error) {
    if (ended_ || event != FD_ACCEPT) return;
    if (error != 0) {
        end(TransferEnd::Disconnected);
        return;
    }
    onPeerAccepted();
}

void DccTransfer::onPeerAccepted() {
    if (DCCSock* r = record()) r->offerSettled = true;
    int error = 0;
    sock_ = listener_->accept(&error);
    listener_.reset();  // each offer serves one peer
    clock_->stop(TransferTimer::TimeOut);
    clock_->start(TransferTimer::Rate);
    timeoutTicks_ = 0;
    if (!sock_) {
        fail(cp949::fromUtf8("상대방의 접속을 받지 못했습니다. (에러 ") + std::to_string(error) +
                 ")" + dccAcceptErrorText(error),
             errorCaption());
        return;
    }
    connected_ = true;
    view_.stateChanged(TransferState::Transferring);
    sock_->setEventHandler([this](int e, int err) { onDataEvent(e, err); });
    // Nothing to send (an empty file, or resumed at its end): no acknowledgement will come.
    if (position_ >= total_) {
        view_.progressChanged(total_, total_);
        end(TransferEnd::Completed);
        return;
    }
    if (!file_.seek(qint64(position_))) {
        fail(fileProblem("파일을 읽지 못해서 보내기를 멈춥니다.", file_), errorCaption());
        return;
    }
    pump();
}

// Streams the file while the socket takes it, in large blocks; the part of a block the socket
// did not take waits for the next turn instead of being read again.
void DccTransfer::pump() {
    if (!sock_ || ended_) return;
    if (buffer_.empty()) buffer_.resize(size_t(kBlockSize));
    int64_t moved = 0;
    while (position_ < total_) {
        if (bufferStart_ == bufferEnd_) {
            const int64_t want =
                int64_t(std::min<uint64_t>(uint64_t(kBlockSize), total_ - position_));
            const qint64 got = file_.read(buffer_.data(), want);
            if (got <= 0) {
                // The file shrank or cannot be read: sending on would never end.
                fail(fileProblem("파일을 읽지 못해서 보내기를 멈춥니다.", file_), errorCaption());
                return;
            }
            bufferStart_ = 0;
            bufferEnd_ = got;
        }
        const int64_t n = sock_->send(buffer_.data() + bufferStart_, bufferEnd_ - bufferStart_);
        if (n < 0) {
            // Would block: WRITE comes when there is room again.
            if (sock_->lastError() != WsaError::WouldBlock) end(TransferEnd::Disconnected);
            return;
        }
        bufferStart_ += n;
        position_ += uint64_t(n);
        moved += n;
        if (moved >= kEventBudget) {
            sock_->requestWrite();
            return;
        }
    }
}

// The receiver sends its running total after every read.  Only the last complete count of what
// arrived matters; a count split across reads is kept until its rest comes.
void DccTransfer::readAcknowledgements() {
    char chunk[16384];
    bool counted = false;
    uint32_t last = 0;
    for (int reads = 0; reads < 64; ++reads) {
        const int64_t n = sock_->recv(chunk, sizeof chunk);
        if (n <= 0) break;
        for (int64_t i = 0; i < n; ++i) {
            ackPartial_[ackPartialLength_++] = static_cast<unsigned char>(chunk[i]);
            if (ackPartialLength_ == 4) {
                last = uint32_t(ackPartial_[0]) << 24 | uint32_t(ackPartial_[1]) << 16 |
                       uint32_t(ackPartial_[2]) << 8 | uint32_t(ackPartial_[3]);
                ackPartialLength_ = 0;
                counted = true;
            }
        }
    }
    if (!counted) return;
    if (last == static_cast<uint32_t>(total_)) {
        view_.progressChanged(total_, total_);
        end(TransferEnd::Completed);
        return;
    }
    view_.progressChanged(last, total_);
}

}  // namespace quib
