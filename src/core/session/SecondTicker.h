#pragma once
// A tick once a second while started: the clock the reconnection wait counts down on.  The
// program uses QtSecondTicker; tests tick by hand.
#include <functional>

namespace quib {

class SecondTicker {
public:
    virtual ~SecondTicker() = default;
    // Calls `tick` every second until stop(); a second start replaces the first.
    virtual void start(std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

}  // namespace quib
