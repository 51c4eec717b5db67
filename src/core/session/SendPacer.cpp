/*
 * Paces outgoing protocol lines with a token bucket. classify() sorts a line by its command word,
 * offer() lets it go at once or keeps it in one of two FIFO queues, and takeDue() releases kept
 * lines as the allowance grows back. refill() and spend() share allowance_ and refilledAt_: refill
 * credits elapsed time in fractions of an interval, capped at burst_. nextDue() works out when the
 * allowance next reaches one whole line, so the caller can set a timer. Each call passes in the
 * clock, and a time point not after the last refill gains nothing.
 */
#include "core/session/SendPacer.h"

#include <algorithm>
#include <array>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The command word of a line as we send it (no prefix; tags are skipped).
std::string_view commandOf(std::string_view line) {
    // The tag section runs to the first space. With no space the whole line is tags and the
    // command comes out empty.
    if (line.starts_with('@')) {
        const size_t space = line.find(' ');
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    // When no delimiter is found, npos makes substr take the rest, so a bare command such as
    // "QUIT" still comes back whole.
    const size_t end = line.find_first_of(" \r\n");
    return line.substr(0, end);
}

}  // namespace

SendPacer::Kind SendPacer::classify(std::string_view line) {
    const std::string_view command = commandOf(line);
    static constexpr std::array<std::string_view, 7> kUrgent{"PONG", "CAP",  "AUTHENTICATE", "NICK",
                                                             "PASS", "USER", "QUIT"};
    for (std::string_view urgent : kUrgent)
        if (cp949::equalsIgnoringCase(command, urgent)) return Kind::Urgent;
    // A NOTICE whose text after " :" starts with \x01 is a CTCP reply: "NOTICE bob :\x01VERSION
    // x\x01" is Automatic, while "NOTICE bob :hi" stays Normal.
    if (cp949::equalsIgnoringCase(command, "NOTICE")) {
        const size_t text = line.find(" :");
        if (text != std::string_view::npos && line.substr(text + 2).starts_with('\x01'))
            return Kind::Automatic;
    }
    return Kind::Normal;
}

void SendPacer::refill(Clock::time_point now) {
    // The first call only sets the reference time, and the starting allowance of burst_ lines
    // stands.
    if (!refilledAt_) {
        refilledAt_ = now;
        return;
    }
    // With pacing off, or a time not after the last refill, both the allowance and the timestamp
    // stay as they are.
    if (interval_.count() <= 0 || now <= *refilledAt_) return;
    // For example, with an interval of 2000 ms and 3 s elapsed, gained is 1.5, so an allowance of
    // 0.2 becomes 1.7, never above burst_.
    const double gained = std::chrono::duration<double>(now - *refilledAt_) /
                          std::chrono::duration<double>(interval_);
    allowance_ = std::min(double(burst_), allowance_ + gained);
    refilledAt_ = now;
}

bool SendPacer::spend(Clock::time_point now) {
    // With pacing off every line passes and the allowance is never touched.
    if (interval_.count() <= 0) return true;
    refill(now);
    // A fractional allowance below one whole line holds the line back.
    if (allowance_ < 1.0) return false;
    allowance_ -= 1.0;
    return true;
}

bool SendPacer::offer(std::string_view line, Kind kind, Clock::time_point now) {
    // Few and far between (a PONG a minute, the registration): never held back, and free, so
    // that the registration leaves the whole allowance to the joins after the welcome.
    if (kind == Kind::Urgent) return true;
    // Behind lines already kept a line keeps its place, whatever the allowance.
    const bool queueAhead = kind == Kind::Normal ? !normal_.empty() : waiting() > 0;
    if (!queueAhead && spend(now)) return true;
    (kind == Kind::Normal ? normal_ : automatic_).emplace_back(line);
    return false;
}

std::optional<std::string> SendPacer::takeDue(Clock::time_point now) {
    // Normal lines drain before any Automatic one.
    std::deque<std::string>& queue = !normal_.empty() ? normal_ : automatic_;
    if (queue.empty() || !spend(now)) return std::nullopt;
    std::string line = std::move(queue.front());
    queue.pop_front();
    return line;
}

std::optional<SendPacer::Clock::time_point> SendPacer::nextDue(Clock::time_point now) const {
    if (waiting() == 0) return std::nullopt;
    // With no refill yet recorded, the kept line is due now.
    if (interval_.count() <= 0 || allowance_ >= 1.0 || !refilledAt_) return now;
    // For example, with a 2 s interval and an allowance of 0.25, the line is due 1.5 s after the
    // last refill, or now if that time has passed.
    const auto missing = std::chrono::duration<double>(interval_) * (1.0 - allowance_);
    return std::max(now, *refilledAt_ + std::chrono::duration_cast<Clock::duration>(missing));
}

size_t SendPacer::dropNormal() {
    const size_t dropped = normal_.size();
    normal_.clear();
    return dropped;
}

size_t SendPacer::restart(Clock::time_point now) {
    const size_t unsent = normal_.size();
    normal_.clear();
    automatic_.clear();
    // A new connection starts with the full burst, as a freshly built pacer does.
    allowance_ = burst_;
    refilledAt_ = now;
    return unsent;
}

}  // namespace quib
