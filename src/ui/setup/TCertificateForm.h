#pragma once
// The question about a server certificate that could not be verified: where it comes from,
// who it names and who signed it, how long it is valid, its SHA-256 fingerprint and every
// reason it failed.  A window of its own that nothing waits for; the connection pauses until
// one of the three buttons (closing the window counts as "거부").
#include <QWidget>

#include "core/platform/CertificatePrompter.h"

class QLabel;
class QPushButton;

namespace quib {

class TCertificateForm : public QWidget {
    Q_OBJECT
public:
    explicit TCertificateForm(QWidget* parent = nullptr);
    ~TCertificateForm() override;

    // Shows (or replaces) the question; the next button press answers this one.
    void showQuestion(const CertificateQuestion& question);
    const CertificateQuestion& question() const { return question_; }

signals:
    void answered(quib::TrustAnswer answer);

public slots:
    void AcceptOnceClick();
    void AcceptAlwaysClick();
    void RejectClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(TrustAnswer answer);

    CertificateQuestion question_;
    bool open_ = false;  // a question waits for its answer

    QLabel* Warning = nullptr;
    QLabel* HostPort = nullptr;
    QLabel* Subject = nullptr;
    QLabel* Issuer = nullptr;
    QLabel* Validity = nullptr;
    QLabel* Fingerprint = nullptr;
    QLabel* PinnedLabel = nullptr;
    QLabel* PinnedFingerprint = nullptr;
    QLabel* Reasons = nullptr;
    QPushButton* AcceptOnce = nullptr;
    QPushButton* AcceptAlways = nullptr;
    QPushButton* Reject = nullptr;
};

}  // namespace quib
