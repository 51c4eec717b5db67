#pragma once
// The waits between reconnection attempts after the connection was lost: 2, 4, 8, ...
// seconds, never more than 60.  A welcome from the server starts the row again.
namespace quib {

class ReconnectBackoff {
public:
    static constexpr int kFirstSeconds = 2;
    static constexpr int kMaxSeconds = 60;

    // The wait before the next attempt; each call doubles the one after it.
    int nextSeconds() {
        const int wait = next_;
        next_ = next_ >= kMaxSeconds / 2 ? kMaxSeconds : next_ * 2;
        return wait;
    }
    void reset() { next_ = kFirstSeconds; }

private:
    int next_ = kFirstSeconds;
};

}  // namespace quib
