/*
 * Walks a list of resolved addresses through the injected connect function, one at a time, and
 * reports progress to the status log when tell is set. start() resets the state and tries from the
 * first address; failed() closes the one under way and moves on; connected() or clear() end the
 * walk. next_ always sits one past the address under way, which current() and failed() read back.
 */
#include "core/session/AddressAttempts.h"

#include "core/platform/Socket.h"
#include "core/platform/SocketErrorText.h"
#include "core/session/StatusNotes.h"

namespace quib {

std::string addressWithPort(const IpAddress& address, uint16_t port) {
    const std::string text = formatIpAddress(address);
    // IPv6 is bracketed so the port's colon cannot be read as part of the address: ::1 with 6667
    // gives "[::1]:6667".
    return (address.v6 ? "[" + text + "]" : text) + ":" + std::to_string(port);
}

AddressAttempts::AddressAttempts(LineStore& statusLog, ConnectFn connect)
    : statusLog_(statusLog), connect_(std::move(connect)) {}

bool AddressAttempts::start(std::vector<IpAddress> addresses, uint16_t port, bool tell) {
    tell_ = tell;
    addresses_ = std::move(addresses);
    port_ = port;
    next_ = 0;
    lastError_ = 0;
    active_ = true;
    return tryNext();
}

bool AddressAttempts::failed(int error) {
    if (!active_) return false;
    lastError_ = error;
    if (next_ >= addresses_.size()) {
        active_ = false;
        return false;
    }
    // active_ is true only after tryNext has advanced next_, so next_ - 1 is the address that just
    // failed.
    const std::string tried = addressWithPort(addresses_[next_ - 1], port_);
    if (tell_ && error == WsaError::TimedOut)
        appendStatusNote(statusLog_, "%s 에서 답이 없어 다음 주소로 넘어갑니다.\r\n",
                         tried.c_str());
    else if (tell_)
        appendStatusNote(statusLog_, "%s 에 접속하지 못했습니다: %s. 다음 주소로 넘어갑니다.\r\n",
                         tried.c_str(), socketErrorText(error).c_str());
    return tryNext();
}

bool AddressAttempts::tryNext() {
    while (next_ < addresses_.size()) {
        // The post-increment makes the note's count 1-based: trying the second of three addresses
        // shows 2/3.
        const IpAddress& address = addresses_[next_++];
        const std::string where = addressWithPort(address, port_);
        if (tell_ && addresses_.size() > 1)
            appendStatusNote(statusLog_, "%s 에 접속을 시도합니다 (주소 %zu/%zu).\r\n",
                             where.c_str(), next_, addresses_.size());
        else if (tell_)
            appendStatusNote(statusLog_, "%s 에 접속을 시도합니다.\r\n", where.c_str());
        const int result = connect_(address, port_);
        // WouldBlock means the connect is pending; its outcome comes later through connected() or
        // failed().
        if (result == WsaError::NoError || result == WsaError::WouldBlock) return true;
        lastError_ = result;
        // A synchronous failure of the last address is not noted here; the caller reads it from
        // lastError() after the false return.
        if (tell_ && next_ < addresses_.size())
            appendStatusNote(statusLog_,
                             "%s 에 접속하지 못했습니다: %s. 다음 주소로 넘어갑니다.\r\n",
                             where.c_str(), socketErrorText(result).c_str());
    }
    active_ = false;
    return false;
}

void AddressAttempts::connected() {
    if (const auto address = current(); address && tell_)
        appendStatusNote(statusLog_, "%s 에 접속했습니다.\r\n",
                         addressWithPort(*address, port_).c_str());
    active_ = false;
}

void AddressAttempts::clear() {
    active_ = false;
    addresses_.clear();
    next_ = 0;
}

std::optional<IpAddress> AddressAttempts::current() const {
    if (!active_ || next_ == 0 || next_ > addresses_.size()) return std::nullopt;
    return addresses_[next_ - 1];
}

}  // namespace quib
