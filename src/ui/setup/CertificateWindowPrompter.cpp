/*
 * Keeps one certificate window and one pending callback. askTrust replaces the callback and shows
 * the window, the window's answered signal hands the answer to that callback once, and withdraw
 * drops the callback and hides the window.
 */
#include "ui/setup/CertificateWindowPrompter.h"

#include "ui/setup/TCertificateForm.h"

namespace quib {

CertificateWindowPrompter::CertificateWindowPrompter(QWidget* parent) : parent_(parent) {}

CertificateWindowPrompter::~CertificateWindowPrompter() {
    // Cleared first, so that no answer reaches the callback while the window is being deleted.
    answered_ = nullptr;
    delete window_.data();
}

void CertificateWindowPrompter::askTrust(const CertificateQuestion& question,
                                         std::function<void(TrustAnswer)> answered) {
    answered_ = std::move(answered);
    if (!window_) {
        window_ = new TCertificateForm(parent_);
        // Connected only when the window is created, with the window as context, so the lambda
        // goes with the window.
        QObject::connect(window_, &TCertificateForm::answered, window_, [this](TrustAnswer a) {
            // The answer may start another question: take the callback out first.
            auto answered = std::move(answered_);
            answered_ = nullptr;
            if (answered) answered(a);
        });
    }
    window_->showQuestion(question);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void CertificateWindowPrompter::withdraw() {
    answered_ = nullptr;
    if (window_) window_->hide();
}

TCertificateForm* CertificateWindowPrompter::openWindow() const {
    return window_ && window_->isVisible() ? window_.data() : nullptr;
}

}  // namespace quib
