#pragma once
// Cuts a received byte stream into lines.  The server connection ends lines with CR LF only
// (a lone CR or LF stays inside the line); a DCC chat ends them at LF, with or without a CR
// before it.  Lines go out through a callback with their line end, in order, exactly once.
//
// The unfinished tail is bounded by `capacity`.  A line that cannot end within it is either
// dropped up to its line end (the server: a partial protocol line must never be acted upon)
// or handed on in pieces of whole characters, CP949 or UTF-8 as setUtf8() says (a chat: a
// person's text is never lost).
//
// A callback may feed more bytes (a nested event loop that reads again); they join the
// buffer and the outer cut takes them in order.  It may also clear() the splitter, or stop()
// the cut after its line: the rest waits, uncut, for resume() (a reader that gives the event
// loop a turn in the middle of a long read).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quib {

class LineSplitter {
public:
    enum class LineEnd { CrLf, Lf };
    enum class Overlong { Drop, Deliver };

    struct Handlers {
        // One line with its line end (a delivered overlong piece has none).
        std::function<void(std::string_view line)> line;
        // Overlong::Drop: a line of `bytes` bytes (line end included) was dropped.
        std::function<void(size_t bytes)> dropped;
    };

    LineSplitter(LineEnd end, Overlong overlong, size_t capacity, Handlers handlers);

    void feed(const char* data, size_t length);
    // Overlong pieces end on UTF-8 characters instead of CP949 ones.
    void setUtf8(bool utf8) { utf8_ = utf8; }
    // Forgets the unfinished tail (a new connection starts clean).
    void clear();
    // The stream has ended: Overlong::Deliver hands the unfinished tail on as a last piece
    // without a line end (a chat peer that closes after text without LF loses nothing);
    // Overlong::Drop forgets it.  Not from inside a callback.
    void finish();
    // From a callback: no line after this one is handed on until resume(); bytes fed
    // meanwhile wait behind them.
    void stop();
    // Goes on cutting where stop() left off.  Not from inside a callback.
    void resume();
    // Stopped with bytes (whole lines, perhaps) waiting to be cut.
    bool stopped() const { return stopped_; }
    // Bytes held for the next read or for resume().
    size_t pendingBytes() const { return buffer_.size() - consumed_; }
    bool cutting() const { return cutting_; }

private:
    void cutLines();
    void cutGuarded();                      // cutLines() with cutting_ set for its duration
    size_t findLineEnd(size_t from) const;  // index of the ending LF, or npos
    // Overlong::Deliver: a complete line longer than the capacity, in pieces of whole
    // characters.
    void deliverInPieces(size_t start, size_t length);
    void keepUnfinishedTail();

    const LineEnd end_;
    const Overlong overlong_;
    const size_t capacity_;
    Handlers handlers_;
    std::string buffer_;  // reserved 2 * capacity; [0, consumed_) is already handed on
    size_t consumed_ = 0;
    bool cutting_ = false;
    bool utf8_ = false;
    bool cleared_ = false;       // clear() was called by a callback during the cut
    bool stopped_ = false;       // stop(): the cut waits for resume()
    bool discarding_ = false;    // dropping an overlong line up to its end
    size_t discardedBytes_ = 0;  // of that line so far
};

}  // namespace quib
