#include "core/session/LineReader.h"

#include <time.h>

#include <cstring>
#include <utility>

#include "core/channel/LineStore.h"
#include "core/session/StatusNotes.h"

namespace quib {

namespace {

// The clock the read slices are measured on, read after every eighth line (a read costs some
// tens of nanoseconds, a line a microsecond).  The coarse clock would be cheaper, but it ticks
// every 4 ms on common kernels, which would let a slice of 5 ms run for 9.
int64_t nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

LineReader::LineReader(LineStore& statusLog, Hooks hooks)
    : statusLog_(statusLog),
      hooks_(std::move(hooks)),
      splitter_(LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop, kLineCapacity,
                {[this](std::string_view line) {
                     handleLine(line);
                     // A line that opened a window (milliseconds) ends the slice at once.
                     if (sliceEndNs_ != 0 &&
                         (yieldPause_.count() > 0 ||
                          (++linesSinceClock_ % kLinesPerClockRead == 0 && nowNs() >= sliceEndNs_)))
                         splitter_.stop();
                 },
                 [this](size_t bytes) { noteDroppedLine(bytes); }}) {
    heldLinesTimer_.setSingleShot(true);
    heldLinesTimer_.setInterval(0);
    QObject::connect(&heldLinesTimer_, &QTimer::timeout, [this] { hooks_.readAgain(); });
}

void LineReader::clear() {
    splitter_.clear();
    heldLinesTimer_.stop();
    readDeferred_ = false;
}

void LineReader::read() {
    if (splitter_.cutting()) {
        // A handler runs a nested event loop; the socket holds the data until we ask again.
        readDeferred_ = true;
        return;
    }
    // The socket holds what came meanwhile (it tells again once it is read).
    if (yielding_ && heldLinesTimer_.isActive()) return;
    yielding_ = false;
    // What the kernel holds is taken chunk after chunk, for up to a slice of time: a burst (a
    // names listing, a flood) costs one turn of the event loop instead of one per chunk, and a
    // longer one still lets the windows paint between slices.  A slice spent in the middle of
    // a chunk leaves its remaining lines in the splitter for the next turn.
    sliceEndNs_ = nowNs() + std::chrono::nanoseconds(readSlice_).count();
    struct SliceDone {
        int64_t& end;
        ~SliceDone() { end = 0; }
    } sliceDone{sliceEndNs_};
    resumeHeldLines();
    for (bool more = true; more || readDeferred_;) {
        if (splitter_.stopped()) break;
        readDeferred_ = false;
        if (!hooks_.readable()) return;
        int64_t received = hooks_.receive(chunk_.data(), kChunkSize);
        // An error is dropped silently; an orderly close (0) is handled by the close event.
        if (received <= 0) break;
        feed(chunk_.data(), size_t(received));
        more = received == kChunkSize && nowNs() < sliceEndNs_;
    }
    if (splitter_.stopped()) {
        yielding_ = yieldPause_.count() > 0;
        heldLinesTimer_.start(yieldPause_);
    }
    yieldPause_ = std::chrono::milliseconds(0);
}

void LineReader::feed(const char* data, size_t length) {
    if (!data) return;
    const bool outermost = !splitter_.cutting();
    splitter_.feed(data, length);
    if (outermost) hooks_.cutDone();
}

void LineReader::resumeHeldLines() {
    if (!splitter_.stopped() || splitter_.cutting()) return;
    heldLinesTimer_.stop();
    splitter_.resume();
    hooks_.cutDone();
}

void LineReader::handleLine(std::string_view received) {
    const char* line = received.data();
    size_t length = received.size();
    // A NUL ends the text of its own line; the lines after it are unharmed.  The NUL comes
    // before the line's CR LF, so the copy with its own CR LF fits the line buffer.
    if (const void* nul = std::memchr(line, '\0', length)) {
        size_t kept = size_t(static_cast<const char*>(nul) - line);
        std::memcpy(lineBuffer_.data(), line, kept);
        lineBuffer_[kept++] = '\r';
        lineBuffer_[kept++] = '\n';
        line = lineBuffer_.data();
        length = kept;
    }
    hooks_.line(std::string_view(line, length));
}

void LineReader::noteDroppedLine(size_t length) {
    appendStatusNote(statusLog_, "너무 긴 줄을 버렸습니다 (%lld 바이트).\r\n",
                     static_cast<long long>(length));
}

}  // namespace quib
