#pragma once
// The lines to the server: each cut to one protocol line, given its turn by the pace (see
// SendPacer) and written to the transport; what the transport refuses waits, in order, until
// it takes more.  It holds no socket: the connection writes for it and says when lines may go.
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/session/SendPacer.h"

namespace quib {

class LineStore;

class SendQueue {
public:
    // A line of at most 8191 bytes (and its NUL); the queue of refused output starts at 65,535
    // bytes and may grow (see kPendingLimit).
    static constexpr int kLineCapacity = 8192;
    static constexpr int kStartCapacity = 65535;

    struct Hooks {
        // Writes to the transport: the bytes it took, 0 or less when it takes none now.
        std::function<int64_t(const char* data, int64_t length)> transmit;
        // A line may go to the transport now (else it waits in the queue).
        std::function<bool()> open;
        // The connection is closed and about to be reset: lines go nowhere.
        std::function<bool()> ending;
        // The queue would outgrow its bound; what would have been added is dropped.
        std::function<void()> overflow;
        // The number of lines the pace keeps back changed.
        std::function<void(int count)> waitingChanged;
    };

    SendQueue(LineStore& statusLog, Hooks hooks);

    // Writes the line, or queues what the transport refuses.  See IrcServer::sendLine.
    void send(std::string_view line);
    // Queues bytes behind what waits already (whole CR LF lines).
    void queue(const char* data, size_t length);
    // Hands the transport what waits, as much as it takes.
    void flush();
    // Nothing waits to be written and the transport takes output.
    bool canSend() const { return canSend_; }
    const std::string& pending() const { return pending_; }
    // The bytes waiting, handed on: nothing waits afterwards and the transport is taken to
    // take output.
    std::string takePending();
    // The waiting bytes went another way (the goodbye hands them to the socket itself).
    void dropPending() { pending_.clear(); }
    // The connection ends before the waiting bytes went: they are given up.
    void discard();
    // A fresh socket: as discard(), and the lines the pace kept back are given up too (the
    // status window hears how many).
    void restart();

    // The pace of lines (see SendPacer); zero sends everything at once.
    void setInterval(std::chrono::milliseconds interval) { pacer_.setInterval(interval); }
    std::chrono::milliseconds interval() const { return pacer_.interval(); }
    // Lines kept back by the pace, and the user's wish to give up the ones not yet sent
    // (returns how many).
    size_t waiting() const { return pacer_.waiting(); }
    size_t dropWaiting();

private:
    void write(const char* data, size_t length);
    // Lines whose turn has come go out; the timer is set for the next one.
    void sendDueLines();
    void forgetWaitingLines();

    LineStore& statusLog_;
    Hooks hooks_;
    std::array<char, kLineCapacity> line_{};
    std::string pending_;  // what the transport refused, in order
    bool canSend_ = true;
    // Our choice, well above the 65,535 bytes the queue starts at, so that a burst of typed or
    // pasted lines is never lost: a server that never reads what we send ends the connection
    // instead of growing memory.
    static constexpr size_t kPendingLimit = size_t(1) << 20;
    SendPacer pacer_;
    QTimer paceTimer_;  // the next kept line's turn
};

}  // namespace quib
