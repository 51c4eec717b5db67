#include "core/session/QtSecondTicker.h"

namespace quib {

QtSecondTicker::QtSecondTicker() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The tick may stop or restart the ticker; it runs on a copy.
        auto tick = tick_;
        if (tick) tick();
    });
}

void QtSecondTicker::start(std::function<void()> tick) {
    tick_ = std::move(tick);
    timer_.start();
}

void QtSecondTicker::stop() {
    timer_.stop();
}

}  // namespace quib
