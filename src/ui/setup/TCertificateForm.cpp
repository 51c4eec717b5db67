/*
 * Builds and drives the certificate question window. showQuestion fills the labels from a
 * CertificateQuestion and marks a question as open. Each of the three buttons, and closing the
 * window, goes through answer, which hides the window and emits answered. The open_ flag links
 * these steps: showQuestion sets it and the first answer clears it, so later clicks or closes emit
 * nothing until the next question. The window is only hidden, never deleted on close, so one
 * instance can ask many questions in turn.
 */
#include "ui/setup/TCertificateForm.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/platform/Colours.h"
#include "ui/platform/Controls.h"

namespace quib {

namespace {

// Each value label can be selected with the mouse, so a subject, issuer or fingerprint can be
// copied out. It also wraps, so long names do not widen the window.
QLabel* makeValue(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TCertificateForm::TCertificateForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CertificateForm"));
    setWindowTitle(QStringLiteral("서버 인증서 확인"));
    // Closing only hides the window. The object stays alive, so showQuestion can be called on the
    // same instance again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Warning = makeValue(this, "Warning");
    HostPort = makeValue(this, "HostPort");
    Subject = makeValue(this, "Subject");
    Issuer = makeValue(this, "Issuer");
    Validity = makeValue(this, "Validity");
    Fingerprint = makeValue(this, "Fingerprint");
    // Both fingerprints use a monospace font, so a changed fingerprint can be compared with the
    // pinned one column by column.
    Fingerprint->setFont(QFont(QStringLiteral("monospace")));
    PinnedLabel = new QLabel(QStringLiteral("전에 허용한 지문:"), this);
    PinnedLabel->setObjectName(QStringLiteral("PinnedLabel"));
    PinnedFingerprint = makeValue(this, "PinnedFingerprint");
    PinnedFingerprint->setFont(QFont(QStringLiteral("monospace")));
    Reasons = makeValue(this, "Reasons");
    // Plain text format shows the problem texts literally and never reads them as rich text.
    Reasons->setTextFormat(Qt::PlainText);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("서버:"), HostPort);
    fields->addRow(QStringLiteral("인증서 주체:"), Subject);
    fields->addRow(QStringLiteral("발급자:"), Issuer);
    fields->addRow(QStringLiteral("유효 기간:"), Validity);
    fields->addRow(QStringLiteral("SHA-256 지문:"), Fingerprint);
    fields->addRow(PinnedLabel, PinnedFingerprint);
    fields->addRow(QStringLiteral("문제:"), Reasons);

    AcceptOnce = makeButton(this, QStringLiteral("AcceptOnce"), QStringLiteral("이번만 허용"));
    AcceptAlways = makeButton(this, QStringLiteral("AcceptAlways"), QStringLiteral("항상 허용"));
    Reject = makeButton(this, QStringLiteral("Reject"), QStringLiteral("거부"));
    connect(AcceptOnce, &QPushButton::clicked, this, &TCertificateForm::AcceptOnceClick);
    connect(AcceptAlways, &QPushButton::clicked, this, &TCertificateForm::AcceptAlwaysClick);
    connect(Reject, &QPushButton::clicked, this, &TCertificateForm::RejectClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AcceptOnce);
    buttons->addWidget(AcceptAlways);
    buttons->addWidget(Reject);

    auto* top = new QVBoxLayout(this);
    top->addWidget(Warning);
    top->addLayout(fields);
    top->addStretch(1);
    top->addLayout(buttons);
    setMinimumWidth(560);
}

TCertificateForm::~TCertificateForm() = default;

void TCertificateForm::showQuestion(const CertificateQuestion& question) {
    // Any earlier question is overwritten and open_ is set again, so the next button press answers
    // this question even if the previous one was never answered.
    question_ = question;
    open_ = true;
    const TlsPeerCertificate& cert = question.certificate;
    if (question.changed) {
        Warning->setText(
            QStringLiteral("경고: 이 서버의 인증서가 바뀌었습니다. 전에 \"항상 허용\"한 인증서와 "
                           "다릅니다. 서버가 인증서를 새로 받았을 수도 있지만, 누군가 중간에서 "
                           "접속을 가로채고 있을 수도 있습니다. 확실하지 않으면 거부하세요."));
        // The warning is coloured and made bold only in this branch. The else branch must undo
        // both, because the same label is reused for the next question.
        setTextColour(Warning, {QColor(0xb0, 0, 0), QColor(255, 120, 120)});
        QFont bold = Warning->font();
        bold.setBold(true);
        Warning->setFont(bold);
    } else {
        Warning->setText(
            QStringLiteral("이 서버의 인증서를 확인할 수 없습니다. 믿을 수 있는 "
                           "서버인지 확인한 뒤에 허용하세요."));
        // The dialog's own text colour and font again.
        Warning->setPalette(QPalette());
        Warning->setFont(QFont());
    }
    HostPort->setText(question.hostPort);
    Subject->setText(cert.subject);
    Issuer->setText(cert.issuer);
    Validity->setText(cert.validFrom + QStringLiteral(" ~ ") + cert.validUntil);
    Fingerprint->setText(cert.sha256);
    // The pinned row is shown only for a changed certificate, since only then is there an earlier
    // "항상 허용" fingerprint to compare against.
    PinnedLabel->setVisible(question.changed);
    PinnedFingerprint->setVisible(question.changed);
    PinnedFingerprint->setText(question.pinnedFingerprint);
    QStringList reasons;
    // Each problem becomes one bulleted line, so two problems give "• p1" and "• p2" on separate
    // lines. A certificate with no problems leaves the row empty.
    for (const QString& problem : cert.problems) reasons << QStringLiteral("• ") + problem;
    Reasons->setText(reasons.join(QLatin1Char('\n')));
    // Refits the window to the new texts, whose lengths differ from question to question.
    adjustSize();
}

void TCertificateForm::answer(TrustAnswer choice) {
    // open_ makes each question answered once. A second click, or the close that follows, returns
    // here without emitting again.
    if (!open_) return;
    open_ = false;
    // The window is hidden before the signal goes out. A slot that calls showQuestion for the next
    // question therefore gets a window that stays shown.
    hide();
    emit answered(choice);
}

void TCertificateForm::AcceptOnceClick() {
    answer(TrustAnswer::AcceptOnce);
}

void TCertificateForm::AcceptAlwaysClick() {
    answer(TrustAnswer::AcceptAlways);
}

void TCertificateForm::RejectClick() {
    answer(TrustAnswer::Reject);
}

void TCertificateForm::closeEvent(QCloseEvent* event) {
    // Closing the window is no yes.
    if (open_) answer(TrustAnswer::Reject);
    // The close goes ahead whether or not a question was open. With WA_DeleteOnClose off, this
    // only hides the window.
    event->accept();
}

}  // namespace quib
