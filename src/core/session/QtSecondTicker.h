#pragma once
// SecondTicker on a QTimer of the event loop.
#include <QTimer>

#include "core/session/SecondTicker.h"

namespace quib {

class QtSecondTicker : public SecondTicker {
public:
    QtSecondTicker();
    void start(std::function<void()> tick) override;
    void stop() override;
    bool running() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace quib
