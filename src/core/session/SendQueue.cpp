/*
 * Turns each outgoing line into one CR LF-ended protocol line in the fixed buffer line_, then asks
 * pacer_ whether it may go. The line is either written now or left with the pacer, and paceTimer_
 * later calls sendDueLines() to release kept lines when their turn comes. write() hands bytes to
 * hooks_.transmit and appends whatever the transport refuses to pending_. Once pending_ holds
 * anything, later lines go behind it, so the order is kept. flush() drains pending_ when the
 * transport takes more, and canSend_ records whether nothing is waiting.
 */
#include "core/session/SendQueue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/session/StatusNotes.h"

namespace quib {

SendQueue::SendQueue(LineStore& statusLog, Hooks hooks)
    : statusLog_(statusLog), hooks_(std::move(hooks)) {
    pending_.reserve(kStartCapacity);
    paceTimer_.setSingleShot(true);
    QObject::connect(&paceTimer_, &QTimer::timeout, [this] { sendDueLines(); });
}

void SendQueue::send(std::string_view line) {
    // One byte of line_ is kept back for the NUL.
    size_t length = std::min(line.size(), line_.size() - 1);
    std::memcpy(line_.data(), line.data(), length);
    const bool ended = length >= 2 && line_[length - 2] == '\r' && line_[length - 1] == '\n';
    // A line that fills the buffer without ending in CR LF is cut as well. For example, a
    // 9000-byte line becomes at most 8189 bytes of whole characters plus CR LF, with the NUL after
    // them.
    if (line.size() > length || (length == line_.size() - 1 && !ended)) {
        // Too long for one line: keep as much as fits, whole characters only, and still end
        // the line so the server does not join it with the next one.
        length = cp949::prefixLength({line_.data(), length}, line_.size() - 3);
        line_[length++] = '\r';
        line_[length++] = '\n';
    }
    line_[length] = '\0';
    // One line is one protocol line: a line break inside the text (pasted into a one-line box)
    // would otherwise slip a second command to the server.
    if (length > 2)
        std::replace_if(
            line_.data(), line_.data() + length - 2, [](char c) { return c == '\r' || c == '\n'; },
            ' ');
    const std::string_view formatted(line_.data(), length);
    if (!pacer_.offer(formatted, SendPacer::classify(formatted), SendPacer::Clock::now())) {
        // A kept line starts the release only when no timer is pending. sendDueLines() then sets
        // the timer for the next turn.
        if (!paceTimer_.isActive()) sendDueLines();
        hooks_.waitingChanged(int(pacer_.waiting()));
        return;
    }
    write(line_.data(), length);
}

void SendQueue::sendDueLines() {
    const size_t before = pacer_.waiting();
    const auto now = SendPacer::Clock::now();
    while (std::optional<std::string> line = pacer_.takeDue(now)) write(line->data(), line->size());
    if (const auto due = pacer_.nextDue(SendPacer::Clock::now())) {
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(*due - SendPacer::Clock::now());
        // The wait is rounded up and kept at least 1 ms, so the timer neither fires before a whole
        // line's allowance exists nor runs at zero.
        paceTimer_.start(std::max(wait, std::chrono::milliseconds(1)));
    } else {
        paceTimer_.stop();
    }
    // Listeners hear about it only when the number of kept lines actually changed.
    if (pacer_.waiting() != before) hooks_.waitingChanged(int(pacer_.waiting()));
}

size_t SendQueue::dropWaiting() {
    const size_t dropped = pacer_.dropNormal();
    if (dropped > 0) {
        // The timer keeps running while Automatic lines are still kept.
        if (pacer_.waiting() == 0) paceTimer_.stop();
        hooks_.waitingChanged(int(pacer_.waiting()));
    }
    return dropped;
}

void SendQueue::forgetWaitingLines() {
    paceTimer_.stop();
    const size_t hadWaiting = pacer_.waiting();
    const size_t unsent = pacer_.restart(SendPacer::Clock::now());
    if (unsent > 0)
        appendStatusNote(statusLog_, "접속이 끊겨 보내지 못한 줄이 %zu줄 있습니다.\r\n", unsent);
    if (hadWaiting > 0) hooks_.waitingChanged(0);
}

void SendQueue::write(const char* data, size_t length) {
    if (hooks_.ending()) return;
    // Behind queued text a line waits its turn, so that lines reach the server in order.
    if (!hooks_.open() || !pending_.empty()) {
        queue(data, length);
        return;
    }
    size_t sent = 0;
    while (sent < length) {
        int64_t taken = hooks_.transmit(data + sent, int64_t(length - sent));
        // On a partial take, the untaken remainder is queued, and it is sent before any later
        // line.
        if (taken <= 0) {
            queue(data + sent, length - sent);
            return;
        }
        sent += size_t(taken);
    }
    // The whole line went, so the transport is taken to accept more.
    canSend_ = true;
}

void SendQueue::queue(const char* data, size_t length) {
    // The whole chunk is dropped rather than cut, so pending_ only ever holds what was queued in
    // full, and overflow() tells the connection.
    if (pending_.size() + length > kPendingLimit) {
        hooks_.overflow();
        return;
    }
    pending_.append(data, length);
    canSend_ = false;
}

void SendQueue::flush() {
    size_t sent = 0;
    while (sent < pending_.size()) {
        int64_t taken = hooks_.transmit(pending_.data() + sent, int64_t(pending_.size() - sent));
        if (taken <= 0) break;
        sent += size_t(taken);
    }
    // Only the bytes the transport took are removed. The rest stays at the front, in order.
    pending_.erase(0, sent);
    canSend_ = pending_.empty();
}

std::string SendQueue::takePending() {
    std::string taken = pending_;
    pending_.clear();
    canSend_ = true;
    return taken;
}

void SendQueue::discard() {
    pending_.clear();
    canSend_ = true;
}

void SendQueue::restart() {
    discard();
    // Written bytes are cleared first, then the pacer's kept lines, which also stops the timer and
    // notes the unsent count.
    forgetWaitingLines();
}

}  // namespace quib
