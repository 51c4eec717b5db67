#include "core/dcc/DccSender.h"

#include <algorithm>

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccCtcp.h"
#include "core/dcc/DccFileName.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"
#include "core/platform/SocketErrorText.h"
#include "core/platform/Utf8.h"

namespace quib {

namespace {
constexpr uint64_t kFourGiB = uint64_t(1) << 32;
}  // namespace

DccSender::DccSender(Context context, int32_t connectionId, DccTransferView& view,
                     DccPortRange ports, std::unique_ptr<TransferClock> clock)
    : DccTransfer(context, connectionId, view, std::move(clock)), ports_(ports) {}

DccSender::~DccSender() {
    if (listener_) listener_->setEventHandler({});
}

void DccSender::release() {
    listener_.reset();
    DccTransfer::release();
}

bool DccSender::startSend(const std::string& path) {
    DCCSock* offer = record();
    if (!offer) return false;
    peerNick_ = offer->peerNick;
    position_ = 0;
    startWaiting();

    file_.setFileName(cp949::toUnicode(path));
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(cp949::fromUtf8("파일을 열 수 없습니다."));
        return false;
    }
    total_ = uint64_t(file_.size());
    view_.showSending(path, total_, peerNick_);
    if (total_ >= kFourGiB) {
        fail(
            cp949::fromUtf8("파일의 용량이 너무 큽니다. (4기가가 넘는 파일은 FAT시스템에서 "
                            "인식할 수 없으므로 전송할 수 없습니다.)"));
        return false;
    }
    if (!listenAndOffer()) return false;
    if (DCCSock* r = record()) r->offerSettled = false;
    return true;
}

bool DccSender::listenAndOffer() {
    const auto ownAddress = ownDccAddress(context_.server);
    if (!ownAddress) {
        fail(cp949::fromUtf8("내 IP주소를 알 수 없어서 파일을 보낼 수 없습니다."));
        return false;
    }
    // Named as the peer's client reads names: in the server's encoding, so that a peer on a
    // UTF-8 network sees (and saves) the name we see.
    const std::string shortName =
        offeredShortName(typedForServer(file_.fileName(), context_.server.utf8()));
    if (context_.server.dccPassive()) {
        // Peers cannot reach us: the peer listens, and its answer tells us where.
        const std::string token = newDccToken();
        if (DCCSock* r = record()) {
            r->argument = dccField(shortName, DccFieldWidth::Argument);
            r->token = token;
        }
        awaitingAnswer_ = true;
        context_.server.sendLine(dccSendNotice(peerNick_, shortName, *ownAddress));
        context_.server.sendLine(
            dccSendRequest(peerNick_, shortName, *ownAddress, 0, total_, token));
        return true;
    }
    DccListenResult listening = listenOnFreePort(effectiveDccPorts(context_.server, ports_),
                                                 ownAddress->v6 && !ownAddress->isV4Mapped());
    if (!listening.socket) {
        if (listening.error == WsaError::AddrInUse)
            fail(cp949::fromUtf8("파일전송에 쓰는 포트(") + std::to_string(ports_.first) + "~" +
                 std::to_string(ports_.last) +
                 cp949::fromUtf8(")가 모두 사용중이라서 파일을 보낼 수 없습니다. 보내던 "
                                 "파일이 끝난 뒤에 다시 해보세요."));
        else
            fail(cp949::fromUtf8("파일을 보낼 포트를 열 수 없습니다: ") +
                 socketErrorText(listening.error));
        return false;
    }
    listener_ = std::move(listening.socket);
    listenPort_ = listening.port;
    listener_->setEventHandler([this](int event, int error) { onListenEvent(event, error); });

    // A DCC REJECT names the file by what our offer called it; a DCC RESUME names our port.
    if (DCCSock* r = record()) {
        r->argument = dccField(shortName, DccFieldWidth::Argument);
        r->peerPort = std::to_string(listenPort_);
    }
    context_.server.sendLine(dccSendNotice(peerNick_, shortName, *ownAddress));
    context_.server.sendLine(
        dccSendRequest(peerNick_, shortName, *ownAddress, listenPort_, total_));
    return true;
}

bool DccSender::resumeFrom(uint64_t position) {
    // Past the end nothing would be sent and the transfer would still count as complete.
    if (ended_ || connected_ || position > total_) return false;
    position_ = position;
    return true;
}

bool DccSender::rejected() {
    if (ended_ || connected_ || (!listener_ && !awaitingAnswer_)) return false;
    awaitingAnswer_ = false;
    if (DCCSock* r = record()) r->offerSettled = true;  // no DCC RESUME picks it any more
    finish(TransferEnd::Rejected);
    view_.stateChanged(TransferState::Rejected);
    return true;
}

void DccSender::onListenEvent(int event, int error) {
    if (ended_ || event != FD_ACCEPT) return;
    if (error != 0) {
        end(TransferEnd::Disconnected);
        return;
    }
    onPeerAccepted();
}

bool DccSender::answeredAt(std::string_view addressText, std::string_view portText) {
    if (ended_ || connected_ || !awaitingAnswer_) return false;
    awaitingAnswer_ = false;
    if (DCCSock* r = record()) r->offerSettled = true;
    const auto port = dccPortFromText(portText);
    const auto address = dccIpFromText(addressText);
    sock_ = std::make_unique<Socket>();
    sock_->setEventHandler([this](int, int error) { onPeerConnected(error); });
    const int error = port && address ? sock_->connectTo(*address, *port) : WsaError::AddrNotAvail;
    if (error != 0 && error != WsaError::WouldBlock) {
        fail(cp949::fromUtf8("상대방에게 연결하지 못했습니다. (에러 ") + std::to_string(error) +
             ")");
        return true;
    }
    return true;
}

void DccSender::onPeerConnected(int error) {
    if (ended_ || connected_) return;
    if (error != 0) {
        fail(cp949::fromUtf8("상대방에게 연결하지 못했습니다. (에러 ") + std::to_string(error) +
             ")");
        return;
    }
    sock_->setEventHandler([this](int e, int err) { onDataEvent(e, err); });
    startMoving();
    startStreaming();
}

void DccSender::onPeerAccepted() {
    if (DCCSock* r = record()) r->offerSettled = true;
    int error = 0;
    sock_ = listener_->accept(&error);
    listener_.reset();  // each offer serves one peer
    startMoving();
    if (!sock_) {
        fail(cp949::fromUtf8("상대방의 접속을 받지 못했습니다: ") + socketErrorText(error));
        return;
    }
    sock_->setEventHandler([this](int e, int err) { onDataEvent(e, err); });
    startStreaming();
}

void DccSender::startStreaming() {
    connected_ = true;
    view_.stateChanged(TransferState::Transferring);
    // Nothing to send (an empty file, or resumed at its end): no acknowledgement will come.
    if (position_ >= total_) {
        view_.progressChanged(total_, total_);
        end(TransferEnd::Completed);
        return;
    }
    if (!file_.seek(qint64(position_))) {
        failOnFile("파일을 읽지 못해서 보내기를 멈춥니다.");
        return;
    }
    pump();
}

void DccSender::onDataEvent(int event, int error) {
    if (ended_) return;
    if (error != 0 || event == FD_CLOSE) {
        end(TransferEnd::Disconnected);
        return;
    }
    if (event == FD_READ)
        readAcknowledgements();
    else if (event == FD_WRITE)
        pump();
}

// Streams the file while the socket takes it, in large blocks.  Where the kernel can, the file
// goes to the socket without passing through this process (sendfile); otherwise it is read in
// blocks, and the part of a block the socket did not take waits for the next turn instead of
// being read again.
void DccSender::pump() {
    if (!sock_ || ended_) return;
    int64_t moved = 0;
    while (position_ < total_) {
        const int64_t want = int64_t(std::min<uint64_t>(uint64_t(kBlockSize), total_ - position_));
        int64_t n = 0;
        if (sendFromKernel_ && bufferStart_ == bufferEnd_) {
            n = sock_->sendFile(file_.handle(), position_, want);
            if (n < 0 && sock_->lastError() == WsaError::OpNotSupp) {
                sendFromKernel_ = false;
                if (!file_.seek(qint64(position_))) {
                    failOnFile("파일을 읽지 못해서 보내기를 멈춥니다.");
                    return;
                }
                continue;
            }
            if (n == 0) {
                // The file shrank: sending on would never end.
                failOnFile("파일을 읽지 못해서 보내기를 멈춥니다.");
                return;
            }
        } else {
            char* const buffer = blockBuffer();
            if (bufferStart_ == bufferEnd_) {
                const qint64 got = file_.read(buffer, want);
                if (got <= 0) {
                    // The file shrank or cannot be read: sending on would never end.
                    failOnFile("파일을 읽지 못해서 보내기를 멈춥니다.");
                    return;
                }
                bufferStart_ = 0;
                bufferEnd_ = got;
            }
            n = sock_->send(buffer + bufferStart_, bufferEnd_ - bufferStart_);
            if (n > 0) bufferStart_ += n;
        }
        if (n < 0) {
            // Would block: WRITE comes when there is room again.
            if (sock_->lastError() != WsaError::WouldBlock) end(TransferEnd::Disconnected);
            return;
        }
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
void DccSender::readAcknowledgements() {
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
