#pragma once
// A certificate prompter for tests: records every question and keeps the open one until the
// test answers it (or the connection withdraws it).
#include <functional>
#include <optional>
#include <vector>

#include "core/platform/CertificatePrompter.h"

namespace quib::test {

class RecordingCertificatePrompter : public CertificatePrompter {
public:
    void askTrust(const CertificateQuestion& question,
                  std::function<void(TrustAnswer)> answered) override {
        questions.push_back(question);
        open_ = std::move(answered);
    }
    void withdraw() override {
        ++withdrawals;
        open_ = nullptr;
    }
    bool open() const { return bool(open_); }
    // Answers the open question; false when none is open.
    bool answer(TrustAnswer answer) {
        if (!open_) return false;
        auto answered = std::move(open_);
        open_ = nullptr;
        answered(answer);
        return true;
    }

    std::vector<CertificateQuestion> questions;
    int withdrawals = 0;

private:
    std::function<void(TrustAnswer)> open_;
};

}  // namespace quib::test
