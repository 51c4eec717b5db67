#pragma once
// The program's certificate questions: one TCertificateForm, reused for every question, so
// that reconnections never stack windows.
#include <QPointer>
#include <functional>

#include "core/platform/CertificatePrompter.h"

class QWidget;

namespace quib {

class TCertificateForm;

class CertificateWindowPrompter : public CertificatePrompter {
public:
    // parent: the window the question belongs to (null: none).
    explicit CertificateWindowPrompter(QWidget* parent = nullptr);
    ~CertificateWindowPrompter() override;

    void askTrust(const CertificateQuestion& question,
                  std::function<void(TrustAnswer)> answered) override;
    void withdraw() override;
    // The window while a question is open, else nullptr.
    TCertificateForm* openWindow() const;

private:
    QWidget* parent_;
    QPointer<TCertificateForm> window_;
    std::function<void(TrustAnswer)> answered_;
};

}  // namespace quib
