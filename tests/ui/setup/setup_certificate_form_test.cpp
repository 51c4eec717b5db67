// The certificate question window and the prompter that keeps it to one window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/TestApp.h"
#include "support/Widgets.h"
#include "ui/setup/CertificateWindowPrompter.h"
#include "ui/setup/TCertificateForm.h"

namespace quib {
namespace {

using test::child;

// Builds a question that lists two problems; changed adds a pinned fingerprint, and the
// fingerprint argument lets successive questions be told apart in one window, as "01" versus "02"
// below.
CertificateQuestion question(bool changed, const QString& fingerprint = "AB:CD:EF") {
    CertificateQuestion q;
    q.hostPort = QStringLiteral("irc.example.net:6697");
    q.certificate.subject = QStringLiteral("CN=irc.example.net");
    q.certificate.issuer = QStringLiteral("CN=Example CA,O=Example");
    q.certificate.validFrom = QStringLiteral("2026-01-01 00:00:00 UTC");
    q.certificate.validUntil = QStringLiteral("2026-06-30 00:00:00 UTC");
    q.certificate.sha256 = fingerprint;
    q.certificate.problems = {QStringLiteral("발급자를 알 수 없는 인증서입니다."),
                              QStringLiteral("인증서의 유효 기간이 지났습니다.")};
    q.changed = changed;
    if (changed) q.pinnedFingerprint = QStringLiteral("11:22:33");
    return q;
}

// Counts only visible top-level widgets whose object name is CertificateForm, so a hidden or
// closed form does not count; this is how the tests see that the prompter keeps a single window.
int certificateWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("CertificateForm") && w->isVisible()) ++n;
    return n;
}

// Each case builds a fresh form and spy, so an answer from one button cannot carry over into the
// next case, and the same label checks run before every click.
TEST(CertificateForm, ShowsEverythingAboutTheCertificateAndAnswersOnce) {
    test::ensureApplication();
    struct Case {
        const char* button;
        TrustAnswer answer;
    } cases[] = {{"AcceptOnce", TrustAnswer::AcceptOnce},
                 {"AcceptAlways", TrustAnswer::AcceptAlways},
                 {"Reject", TrustAnswer::Reject}};
    for (const Case& c : cases) {
        TCertificateForm form;
        // The spy keeps one entry per answered emission, so the test can check both the answer
        // value and that exactly one was sent.
        QSignalSpy answers(&form, &TCertificateForm::answered);
        form.showQuestion(question(false));
        form.show();
        EXPECT_FALSE(form.isModal());
        EXPECT_EQ(form.objectName(), QStringLiteral("CertificateForm"));
        EXPECT_EQ(child<QLabel>(form, "HostPort")->text(), QStringLiteral("irc.example.net:6697"));
        EXPECT_EQ(child<QLabel>(form, "Subject")->text(), QStringLiteral("CN=irc.example.net"));
        EXPECT_EQ(child<QLabel>(form, "Issuer")->text(), QStringLiteral("CN=Example CA,O=Example"));
        EXPECT_TRUE(child<QLabel>(form, "Validity")->text().contains(QStringLiteral("2026-06-30")));
        EXPECT_EQ(child<QLabel>(form, "Fingerprint")->text(), QStringLiteral("AB:CD:EF"));
        const QString reasons = child<QLabel>(form, "Reasons")->text();
        EXPECT_TRUE(reasons.contains(QStringLiteral("발급자를 알 수 없는")));
        EXPECT_TRUE(reasons.contains(QStringLiteral("유효 기간이 지났습니다")));
        // An unchanged certificate has no pinned fingerprint, so that label stays hidden and the
        // warning does not mention a change.
        EXPECT_FALSE(child<QLabel>(form, "PinnedFingerprint")->isVisible());
        EXPECT_FALSE(child<QLabel>(form, "Warning")->text().contains(QStringLiteral("바뀌었")));
        EXPECT_EQ(child<QPushButton>(form, "AcceptOnce")->text(), QStringLiteral("이번만 허용"));
        EXPECT_EQ(child<QPushButton>(form, "AcceptAlways")->text(), QStringLiteral("항상 허용"));
        EXPECT_EQ(child<QPushButton>(form, "Reject")->text(), QStringLiteral("거부"));

        // Clicking an answer button both emits the answer and hides the form, as the next checks
        // show.
        child<QPushButton>(form, c.button)->click();
        ASSERT_EQ(answers.size(), 1) << c.button;
        EXPECT_EQ(answers[0][0].value<TrustAnswer>(), c.answer);
        EXPECT_FALSE(form.isVisible());
        // Closing an unanswered form emits Reject, as the next test shows, so the form has to
        // remember that it already answered or this close would add a second entry.
        form.close();  // an answered question is not answered again
        EXPECT_EQ(answers.size(), 1);
    }
}

// With changed set, the warning names the change and the previously pinned fingerprint is shown
// beside the new one.
TEST(CertificateForm, AChangedCertificateIsAPlainWarningAndClosingTheWindowRejects) {
    test::ensureApplication();
    TCertificateForm form;
    QSignalSpy answers(&form, &TCertificateForm::answered);
    form.showQuestion(question(true));
    form.show();
    EXPECT_TRUE(child<QLabel>(form, "Warning")
                    ->text()
                    .contains(QStringLiteral("이 서버의 인증서가 바뀌었습니다")));
    EXPECT_TRUE(child<QLabel>(form, "PinnedFingerprint")->isVisible());
    EXPECT_EQ(child<QLabel>(form, "PinnedFingerprint")->text(), QStringLiteral("11:22:33"));
    // Closing through the window, with no button pressed, counts as Reject and emits it exactly
    // once.
    form.close();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0][0].value<TrustAnswer>(), TrustAnswer::Reject);
}

// Two questions asked in a row share one window: the second replaces the first, and the first
// callback is never called, so only the pair tagged 2 is recorded.
TEST(CertificateForm, ThePrompterKeepsOneWindowAndOnlyTheLatestQuestionIsAnswered) {
    test::ensureApplication();
    CertificateWindowPrompter prompter;
    std::vector<std::pair<int, TrustAnswer>> answered;
    prompter.askTrust(question(false, "01"), [&](TrustAnswer a) { answered.push_back({1, a}); });
    prompter.askTrust(question(true, "02"), [&](TrustAnswer a) { answered.push_back({2, a}); });
    EXPECT_EQ(certificateWindows(), 1);
    // openWindow gives the live form while a question is pending and nullptr once it has been
    // answered, as checked after the click.
    TCertificateForm* window = prompter.openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(child<QLabel>(*window, "Fingerprint")->text(), QStringLiteral("02"));
    child<QPushButton>(*window, "AcceptAlways")->click();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0], std::make_pair(2, TrustAnswer::AcceptAlways));
    EXPECT_EQ(prompter.openWindow(), nullptr);

    // A withdrawn question goes away unanswered.
    prompter.askTrust(question(false, "03"), [&](TrustAnswer a) { answered.push_back({3, a}); });
    EXPECT_EQ(certificateWindows(), 1);
    // withdraw closes the window without running the pending callback, so answered still holds the
    // single pair from before.
    prompter.withdraw();
    EXPECT_EQ(certificateWindows(), 0);
    EXPECT_EQ(answered.size(), 1u);
}

}  // namespace
}  // namespace quib
