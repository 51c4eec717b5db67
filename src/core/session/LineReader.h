#pragma once
// The lines from the server: what the transport holds is read chunk after chunk for up to a
// slice of time and cut into CR LF lines, each handed on.  A spent slice, or a line that opened
// a window, leaves the lines after it for a later turn of the event loop, so that the windows
// paint between slices under a flood.  It holds no socket: the connection reads for it.
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/irc/LineSplitter.h"

namespace quib {

class LineStore;

class LineReader {
public:
    // One read of at most 8192 bytes; a line of at most 8191 bytes.
    static constexpr int kChunkSize = 8192;
    static constexpr int kLineCapacity = 8192;
    // Longest stretch of reading before the event loop gets a turn: below a frame of the
    // screen, so the windows stay lively under a flood.  Our choice.
    static constexpr std::chrono::milliseconds kReadSlice{5};
    // A slice's clock is looked at after every this many lines.
    static constexpr unsigned kLinesPerClockRead = 8;

    struct Hooks {
        // Reads from the transport: the bytes read, 0 or less when none (an orderly close is
        // told by the socket's close event, an error is dropped).
        std::function<int64_t(char* buffer, int64_t length)> receive;
        // Whether there is a transport to read from (none once the connection is ending).
        std::function<bool()> readable;
        // One complete line (CR LF included, nothing after a NUL).
        std::function<void(std::string_view line)> line;
        // The lines of one cut have been handed on.
        std::function<void()> cutDone;
        // The held lines' turn has come: read again, as on the socket's read event.
        std::function<void()> readAgain;
    };

    LineReader(LineStore& statusLog, Hooks hooks);

    // The transport has something to read.
    void read();
    // Received bytes: complete CR LF lines are handed on.
    void feed(const char* data, size_t length);
    // The lines a spent slice left waiting go on (all of them when no slice runs, as when the
    // connection ends).
    void resumeHeldLines();
    // Handing on lines: a handler may be further up the stack.
    bool cutting() const { return splitter_.cutting(); }
    // The line being handled opened a window: the reading stops after it and goes on after
    // `pause` (outside a read slice it changes nothing).
    void yieldAfterLine(std::chrono::milliseconds pause) { yieldPause_ = pause; }
    void setReadSlice(std::chrono::milliseconds slice) { readSlice_ = slice; }
    // A fresh socket: no half line, no held lines and no read waiting.
    void clear();
    // No more turns of held lines: the connection goes away.
    void stopHeldLines() { heldLinesTimer_.stop(); }

private:
    void handleLine(std::string_view line);
    void noteDroppedLine(size_t length);

    LineStore& statusLog_;
    Hooks hooks_;
    std::array<char, kChunkSize> chunk_{};
    std::array<char, kLineCapacity> lineBuffer_{};  // a line cut short at a NUL
    // While a line is being handed on (the splitter is cutting), a handler may run a nested
    // event loop (a modal box): a read then waits until the handing on has returned, so lines
    // stay in order.
    bool readDeferred_ = false;

    LineSplitter splitter_;  // CR LF lines of at most kLineCapacity bytes; longer ones dropped
    // A read that brings more lines than a slice can handle (a thousand JOINs, each a window)
    // stops the splitter when the slice is spent; the loop paints and handles its events, and
    // this timer (or the next read) goes on with the waiting lines.
    std::chrono::milliseconds readSlice_ = kReadSlice;
    int64_t sliceEndNs_ = 0;                   // on the monotonic clock; 0 while no slice runs
    unsigned linesSinceClock_ = 0;             // lines handled since the clock was last read
    std::chrono::milliseconds yieldPause_{0};  // asked for by the line being handled
    bool yielding_ = false;  // the held lines wait out a pause; reads wait with them
    QTimer heldLinesTimer_;
};

}  // namespace quib
