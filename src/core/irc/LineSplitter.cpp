#include "core/irc/LineSplitter.h"

#include <algorithm>
#include <cstring>

#include "core/platform/Utf8.h"

namespace quib {

LineSplitter::LineSplitter(LineEnd end, Overlong overlong, size_t capacity, Handlers handlers)
    : end_(end),
      overlong_(overlong),
      capacity_(std::max<size_t>(capacity, 4)),
      handlers_(std::move(handlers)) {
    buffer_.reserve(2 * capacity_);
}

void LineSplitter::clear() {
    buffer_.clear();
    consumed_ = 0;
    cleared_ = cutting_;
    stopped_ = false;
    discarding_ = false;
    discardedBytes_ = 0;
}

void LineSplitter::finish() {
    if (cutting_) return;
    while (stopped_) resume();  // whole lines that wait go first
    if (overlong_ == Overlong::Deliver && !buffer_.empty()) {
        const std::string tail = std::move(buffer_);
        clear();
        handlers_.line(tail);
        return;
    }
    clear();
}

void LineSplitter::feed(const char* data, size_t length) {
    if (!data) return;
    if (cutting_ || stopped_) {
        // Fed from inside a callback: the cut further up the stack takes these bytes.  Fed
        // while stopped: they wait behind what waits already.
        buffer_.append(data, length);
        return;
    }
    // Pieces of at most one capacity keep the buffer within its reserve whatever comes in.
    while (length > 0) {
        const size_t piece = std::min(length, capacity_);
        buffer_.append(data, piece);
        data += piece;
        length -= piece;
        cutGuarded();
        if (stopped_) {
            buffer_.append(data, length);
            return;
        }
    }
}

void LineSplitter::stop() {
    if (cutting_) stopped_ = true;
}

void LineSplitter::resume() {
    if (cutting_ || !stopped_) return;
    stopped_ = false;
    cutGuarded();
}

void LineSplitter::cutGuarded() {
    cutting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{cutting_};
    cutLines();
}

void LineSplitter::cutLines() {
    for (;;) {
        const size_t start = consumed_;
        const size_t lineFeed = findLineEnd(start);
        if (lineFeed == std::string::npos) break;
        const size_t length = lineFeed + 1 - start;
        consumed_ = start + length;
        if (discarding_) {
            discarding_ = false;
            const size_t dropped = discardedBytes_ + length;
            discardedBytes_ = 0;
            if (handlers_.dropped) handlers_.dropped(dropped);
        } else if (length > capacity_ && overlong_ == Overlong::Drop) {
            if (handlers_.dropped) handlers_.dropped(length);
        } else if (length > capacity_) {
            // The line ended in the same read that made it too long: pieces, as for a tail
            // that waits too long for its end.
            deliverInPieces(start, length);
        } else {
            handlers_.line(std::string_view(buffer_.data() + start, length));
        }
        if (cleared_) {
            // Cleared by the callback: what was fed since then starts at the beginning.
            cleared_ = false;
            consumed_ = 0;
        }
        if (stopped_) {
            // What follows may hold whole lines: it waits as it is, tail rules untried.
            buffer_.erase(0, consumed_);
            consumed_ = 0;
            return;
        }
    }
    keepUnfinishedTail();
}

void LineSplitter::deliverInPieces(size_t start, size_t length) {
    size_t at = start;
    const size_t end = start + length;
    while (at < end && !cleared_) {
        // The buffer may grow (and move) when a callback feeds more: address it afresh.
        const std::string_view rest(buffer_.data() + at, end - at);
        size_t piece =
            rest.size() <= capacity_ ? rest.size() : serverPrefixLength(rest, capacity_, utf8_);
        if (piece == 0) piece = std::min(rest.size(), capacity_);
        at += piece;
        handlers_.line(rest.substr(0, piece));
    }
}

size_t LineSplitter::findLineEnd(size_t from) const {
    const char* base = buffer_.data();
    const size_t size = buffer_.size();
    for (size_t pos = from; pos < size;) {
        const void* found = std::memchr(base + pos, '\n', size - pos);
        if (!found) break;
        const size_t lineFeed = size_t(static_cast<const char*>(found) - base);
        if (end_ == LineEnd::Lf || (lineFeed > from && base[lineFeed - 1] == '\r')) return lineFeed;
        pos = lineFeed + 1;
    }
    return std::string::npos;
}

void LineSplitter::keepUnfinishedTail() {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
    if (overlong_ == Overlong::Deliver) {
        // Hand on whole characters while the tail is too long to wait for its end.  Only a
        // tail longer than a piece: the byte after the piece tells whether a lead byte at its
        // end is a character of its own or the first half of one still arriving.
        while (buffer_.size() > capacity_) {
            size_t piece = serverPrefixLength(buffer_, capacity_, utf8_);
            if (piece == 0) piece = capacity_;
            handlers_.line(std::string_view(buffer_.data(), piece));
            buffer_.erase(0, std::min(piece, buffer_.size()));
        }
        return;
    }
    // Unfinished text that can no longer become a line of `capacity_` bytes is dropped up to
    // its line end; only a final CR is kept, since its LF may come with the next read.
    const size_t tail = buffer_.size();
    if (!discarding_ && tail >= capacity_) {
        discarding_ = true;
        discardedBytes_ = 0;
    }
    if (discarding_ && tail > 0) {
        const bool keepReturn = buffer_.back() == '\r';
        discardedBytes_ += tail - (keepReturn ? 1 : 0);
        buffer_.clear();
        if (keepReturn) buffer_.push_back('\r');
    }
}

}  // namespace quib
