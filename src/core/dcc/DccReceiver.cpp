#include "core/dcc/DccReceiver.h"

#include <QFileInfo>
#include <algorithm>

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccAddress.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccFileName.h"
#include "core/dcc/DownloadOffer.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/DescriptorWrite.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Socket.h"

namespace quib {

namespace {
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

std::string withCode(const char* prefix, int code) {
    return prefix + std::to_string(code);
}

void putBigEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}
}  // namespace

DccReceiver::DccReceiver(Context context, int32_t connectionId, DccTransferView& view,
                         std::unique_ptr<TransferClock> clock)
    : DccTransfer(context, connectionId, view, std::move(clock)) {}

DccReceiver::~DccReceiver() {
    if (listener_) listener_->setEventHandler({});
}

bool DccReceiver::startReceive(const ReceivePolicy& policy) {
    DCCSock* offer = record();
    if (!offer) return false;
    peerNick_ = offer->peerNick;
    peerAddress_ = offer->peerAddress;
    peerPort_ = offer->peerPort;
    offeredName_ = offer->argument;
    token_ = offer->token;
    total_ = sizeFromText(offer->sizeText);
    offer->resumePosition = 0;
    startWaiting();

    const std::string& downloadDir = policy.downloadDir;
    const std::string name = confinedFileName(offeredName_);
    targetPath_ = receivedFilePath(downloadDir, name);
    if (!QFileInfo(cp949::toUnicode(downloadDir)).isDir()) {
        fail(cp949::fromUtf8("다운로드 폴더가 없어서 파일을 받을 수 없습니다.\n") + downloadDir);
        return false;
    }

    if (policy.askFirst || policy.existingFile == ExistingFile::Ask) {
        ask(policy, name);
        return !ended_;
    }
    if (policy.existingFile == ExistingFile::Resume && QFileInfo::exists(targetPath_))
        beginResume();
    else
        createTarget(targetPath_);
    return !ended_;
}

void DccReceiver::ask(const ReceivePolicy& policy, const std::string& name) {
    askedPolicy_ = policy;
    askedName_ = name;
    if (DCCSock* offer = record()) offer->asking = true;
    const QFileInfo existing(targetPath_);
    DownloadOffer offer;
    offer.peerNick = peerNick_;
    offer.peerAddress = dccAddressForDisplay(peerAddress_);
    offer.passive = !token_.empty();
    offer.fileName = name;
    offer.size = total_;
    offer.downloadDir = policy.downloadDir;
    offer.exists = existing.isFile();
    if (offer.exists) {
        offer.existingSize = uint64_t(existing.size());
        offer.existingTime = existing.lastModified();
    }
    offer.existingFile = policy.existingFile;
    view_.askHowToReceive(offer);
}

// The prompt has its answer: the record no longer holds a prompt's place.
void DccReceiver::settle() {
    if (DCCSock* offer = record()) offer->asking = false;
}

// The prompt's answers count only while nothing has been opened or reached yet.
bool DccReceiver::answerable() const {
    return !ended_ && !file_.isOpen() && !connected_;
}

void DccReceiver::receiveNew() {
    if (!answerable()) return;
    // Another offer of the same name, taken while this prompt was open, may have made the file:
    // it is neither resumed nor emptied without asking.
    if (QFileInfo::exists(targetPath_)) {
        ask(askedPolicy_, askedName_);
        return;
    }
    settle();
    createTarget(targetPath_);
}

void DccReceiver::receiveResuming() {
    if (!answerable()) return;
    settle();
    if (QFileInfo(targetPath_).isFile())
        beginResume();
    else
        createTarget(targetPath_);
}

void DccReceiver::receiveOverwriting() {
    if (!answerable()) return;
    settle();
    createTarget(targetPath_);
}

void DccReceiver::receiveAs(const QString& path) {
    if (!answerable()) return;
    settle();
    targetPath_ = path;
    createTarget(targetPath_);
}

void DccReceiver::decline() {
    if (answerable()) context_.server.sendLine(dccRejectSend(currentPeerNick(), offeredName_));
    end(TransferEnd::Declined);
}

void DccReceiver::peerLeft() {
    if (answerable()) end(TransferEnd::Declined);
}

// The file stays as it is and grows at its end; the peer is asked to start there.
void DccReceiver::beginResume() {
    file_.setFileName(targetPath_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        failOnFile("이어받을 파일을 열 수 없습니다.");
        return;
    }
    const uint64_t length = uint64_t(file_.size());
    position_ = length;
    resumeRequested_ = true;
    if (DCCSock* offer = record()) {
        offer->resumePosition = length;
        offer->awaitingAccept = true;  // a DCC ACCEPT counts only now
    }
    context_.server.sendLine(dccResumeRequest(currentPeerNick(), peerPort_, length, token_));
    view_.stateChanged(TransferState::WaitingResume);
}

void DccReceiver::resumeAccepted() {
    if (ended_ || !resumeRequested_ || sock_ || listener_) return;
    if (DCCSock* offer = record()) offer->awaitingAccept = false;
    reachPeer();
}

bool DccReceiver::createTarget(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failOnFile("파일을 만들 수 없습니다.");
        return false;
    }
    position_ = 0;
    if (DCCSock* offer = record()) offer->awaitingAccept = false;
    reachPeer();
    return !ended_;
}

void DccReceiver::reachPeer() {
    if (token_.empty())
        connectToPeer();
    else
        listenForPeer();
}

void DccReceiver::release() {
    listener_.reset();
    DccTransfer::release();
}

// A passive offer: the peer cannot be reached, so we listen, tell it where, and it connects.
void DccReceiver::listenForPeer() {
    const auto ownAddress = ownDccAddress(context_.server);
    if (!ownAddress) {
        fail(cp949::fromUtf8("내 IP주소를 알 수 없어서 파일을 받을 수 없습니다."));
        return;
    }
    DccListenResult listening = listenOnFreePort(effectiveDccPorts(context_.server, kFilePorts),
                                                 ownAddress->v6 && !ownAddress->isV4Mapped());
    if (!listening.socket) {
        fail(cp949::fromUtf8("파일을 받을 포트를 열 수 없습니다. (에러 ") +
             std::to_string(listening.error) + ")");
        return;
    }
    listener_ = std::move(listening.socket);
    listener_->setEventHandler([this](int event, int error) { onListenEvent(event, error); });
    context_.server.sendLine(dccSendRequest(currentPeerNick(), offeredName_, *ownAddress,
                                            listening.port, total_, token_));
}

void DccReceiver::onListenEvent(int event, int error) {
    if (ended_ || event != FD_ACCEPT) return;
    if (error != 0) {
        end(TransferEnd::Disconnected);
        return;
    }
    int acceptError = 0;
    sock_ = listener_->accept(&acceptError);
    listener_.reset();  // one peer per offer
    if (!sock_) {
        fail(cp949::fromUtf8("상대방의 접속을 받지 못했습니다. (에러 ") +
             std::to_string(acceptError) + ")");
        return;
    }
    sock_->setEventHandler([this](int e, int err) { onDataEvent(e, err); });
    onConnected();
}

void DccReceiver::connectToPeer() {
    sock_ = std::make_unique<Socket>();
    if (!sock_->isValid()) {
        const int error = sock_->lastError();
        sock_.reset();
        // The time-out closes the window.
        view_.showProblem(withCode("socket() failed: ", error), "Error!");
        return;
    }
    sock_->setEventHandler([this](int event, int error) { onDataEvent(event, error); });
    const auto port = dccPortFromText(peerPort_);
    const auto address = dccIpFromText(peerAddress_);
    const int error = port && address ? sock_->connectTo(*address, *port) : WsaError::AddrNotAvail;
    if (error != 0 && error != WsaError::WouldBlock) {
        sock_.reset();
        view_.showProblem(withCode("connect() failed: ", error), "Error!");
    }
}

void DccReceiver::onDataEvent(int event, int error) {
    if (ended_) return;
    if (error != 0 || event == FD_CLOSE) {
        // Having the whole file is complete even if the last acknowledgement can no longer be
        // delivered.
        end(finishing_ ? TransferEnd::Completed : TransferEnd::Disconnected);
        return;
    }
    switch (event) {
        case FD_CONNECT:
            onConnected();
            break;
        case FD_READ:
            drainReceived();
            break;
        case FD_WRITE:
            if (flushAcknowledgements() && finishing_) end(TransferEnd::Completed);
            break;
        default:
            break;
    }
}

void DccReceiver::onConnected() {
    connected_ = true;
    startMoving();
    view_.stateChanged(TransferState::Transferring);
    view_.showReceiving(offeredName_, total_, peerNick_);
    view_.progressChanged(position_, total_);
    // Nothing to come: an empty file, or one resumed at its end.
    if (position_ >= total_) completeReceive();
}

void DccReceiver::drainReceived() {
    int64_t moved = 0;
    while (!ended_ && !finishing_ && moved < kEventBudget) {
        const int64_t taken = spliceToFile_ ? takeIntoFile() : takeThroughBuffer();
        if (taken <= 0) break;  // would block, the end (CLOSE follows), or the file failed
        moved += taken;
        ackDue_ = true;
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

// Straight from the socket into the file, no copy through our memory: the bytes taken, 0 when
// none has come, -1 when the file failed.  Where the kernel cannot, the buffer takes over.
int64_t DccReceiver::takeIntoFile() {
    // Bytes beyond the announced size are not ours to write: they are not even taken.
    const auto wanted = int64_t(std::min<uint64_t>(total_ - position_, uint64_t(kBlockSize)));
    const Socket::FileReceipt receipt = sock_->recvIntoFile(file_.handle(), wanted);
    if (receipt.taken < 0 && sock_->lastError() == WsaError::OpNotSupp) {
        spliceToFile_ = false;
        return takeThroughBuffer();
    }
    if (receipt.fileTakesNoSplice) spliceToFile_ = false;
    if (receipt.taken <= 0) return 0;
    position_ += uint64_t(receipt.written);
    if (receipt.written < receipt.taken) {
        // What did reach the file stays there for a later resume.
        failOnFile("파일을 저장하지 못해서 받기를 멈춥니다. 받은 부분은 남겨둡니다.",
                   receipt.fileError);
        return -1;
    }
    return receipt.taken;
}

int64_t DccReceiver::takeThroughBuffer() {
    char* const buffer = blockBuffer();
    const int64_t n = sock_->recv(buffer, kBlockSize);
    if (n <= 0) return 0;
    // Bytes beyond the announced size are not ours to write.
    const int64_t wanted = int64_t(std::min<uint64_t>(uint64_t(n), total_ - position_));
    if (!writeReceived(buffer, wanted)) return -1;
    position_ += uint64_t(wanted);
    return n;
}

// Written first, acknowledged after: the peer only ever hears of bytes that are on disk.
// Through the descriptor, as the kernel writes when it moves the bytes itself: the file's own
// idea of its position would put the next write back over theirs.
bool DccReceiver::writeReceived(const char* data, int64_t length) {
    const int error = writeAll(file_.handle(), data, length);
    if (error == 0) return true;
    // What did reach the file stays there for a later resume.
    failOnFile("파일을 저장하지 못해서 받기를 멈춥니다. 받은 부분은 남겨둡니다.", error);
    return false;
}

// Sends what is owed: first the rest of an acknowledgement the socket took only in part (the
// 4-byte framing must hold), then the current total.  Acknowledgements are running totals, so
// a newer one replaces any that never left.  False when the connection is broken.
bool DccReceiver::flushAcknowledgements() {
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

void DccReceiver::completeReceive() {
    view_.progressChanged(position_, total_);
    file_.close();
    finishing_ = true;
    // The last acknowledgement must reach the peer before the socket closes; a full socket
    // finishes on its next WRITE.
    if (ackRestLength_ == 0 && !ackDue_) end(TransferEnd::Completed);
}

}  // namespace quib
