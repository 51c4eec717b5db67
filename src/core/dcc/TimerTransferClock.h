#pragma once
// The transfer ticks on real timers of the event loop.
#include <QTimer>

#include "core/dcc/TransferClock.h"

namespace quib {

class TimerTransferClock : public TransferClock {
public:
    TimerTransferClock();
    void setTickHandler(Tick tick) override;
    void start(TransferTimer timer) override;
    void stop(TransferTimer timer) override;

private:
    QTimer& timerFor(TransferTimer timer);
    QTimer timeOut_;
    QTimer rate_;
    Tick tick_;
};

}  // namespace quib
