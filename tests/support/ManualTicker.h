#pragma once
// A SecondTicker the test turns by hand: tick() is one second passing.
#include <functional>

#include "core/session/SecondTicker.h"

namespace quib::test {

class ManualTicker : public SecondTicker {
public:
    void start(std::function<void()> tick) override { tick_ = std::move(tick); }
    void stop() override { tick_ = nullptr; }
    bool running() const override { return bool(tick_); }
    // One second; false when the ticker was not running.
    bool tick() {
        if (!tick_) return false;
        auto tick = tick_;
        tick();
        return true;
    }

private:
    std::function<void()> tick_;
};

}  // namespace quib::test
