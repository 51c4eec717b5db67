#pragma once
// The two periodic ticks of a file transfer: the 1-second waiting time-out and the 2-second
// rate sample.  The program uses TimerTransferClock; tests drive the ticks by hand.
#include <functional>

namespace quib {

enum class TransferTimer { TimeOut, Rate };

class TransferClock {
public:
    using Tick = std::function<void(TransferTimer)>;
    static constexpr int kTimeOutIntervalMs = 1000;
    static constexpr int kRateIntervalMs = 2000;

    virtual ~TransferClock() = default;
    virtual void setTickHandler(Tick tick) = 0;
    // Starts the timer's period afresh (a running timer restarts); stopping a stopped timer is
    // harmless.
    virtual void start(TransferTimer timer) = 0;
    virtual void stop(TransferTimer timer) = 0;
};

}  // namespace quib
