/*
 * Drives the transfer clock with two QTimers, one per TransferTimer, each passing its timeout to a
 * single tick handler along with which timer fired. Intervals are set once here; start and stop
 * only switch a timer on or off.
 */
#include "core/dcc/TimerTransferClock.h"

namespace quib {

TimerTransferClock::TimerTransferClock() {
    timeOut_.setObjectName(QStringLiteral("TimeOutTimer"));
    rate_.setObjectName(QStringLiteral("TimerRate"));
    timeOut_.setInterval(kTimeOutIntervalMs);
    rate_.setInterval(kRateIntervalMs);
    // The handler is checked because it can be empty: DccTransfer clears it in its destructor.
    QObject::connect(&timeOut_, &QTimer::timeout, [this] {
        if (tick_) tick_(TransferTimer::TimeOut);
    });
    QObject::connect(&rate_, &QTimer::timeout, [this] {
        if (tick_) tick_(TransferTimer::Rate);
    });
}

void TimerTransferClock::setTickHandler(Tick tick) {
    tick_ = std::move(tick);
}

QTimer& TimerTransferClock::timerFor(TransferTimer timer) {
    // Any value other than TimeOut selects the rate timer.
    return timer == TransferTimer::TimeOut ? timeOut_ : rate_;
}

void TimerTransferClock::start(TransferTimer timer) {
    timerFor(timer).start();
}

void TimerTransferClock::stop(TransferTimer timer) {
    timerFor(timer).stop();
}

}  // namespace quib
