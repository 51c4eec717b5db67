#pragma once
// SecondTicker on a QTimer of the event loop.
#include <QTimer>
#include <memory>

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

// The ticker an object counts its seconds on: one handed in (a test's), or else a
// QtSecondTicker of its own.  Choosing another stops the one in use.
class ChosenTicker {
public:
    ChosenTicker() { choose(nullptr); }
    void choose(SecondTicker* given) {
        if (current_) current_->stop();
        if (!given) {
            if (!own_) own_ = std::make_unique<QtSecondTicker>();
            given = own_.get();
        }
        current_ = given;
    }
    SecondTicker* operator->() const { return current_; }

private:
    std::unique_ptr<QtSecondTicker> own_;
    SecondTicker* current_ = nullptr;
};

}  // namespace quib
