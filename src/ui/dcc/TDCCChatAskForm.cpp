#include "ui/dcc/TDCCChatAskForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dcc/DccTransfer.h"
#include "core/dcc/TimerTransferClock.h"
#include "core/platform/Cp949.h"
#include "ui/dcc/DccIgnoreBox.h"
#include "ui/platform/Controls.h"

namespace quib {

TDCCChatAskForm::TDCCChatAskForm(const std::string& peerNick, const std::string& address,
                                 uint16_t port, bool ignoredForever,
                                 std::unique_ptr<TransferClock> clock)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      clock_(clock ? std::move(clock) : std::make_unique<TimerTransferClock>()) {
    setObjectName(QStringLiteral("DCCChatAskForm"));
    setWindowTitle(QStringLiteral("DCC 1:1 대화 요청"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("굴림체"), 9));

    // A passive offer (port 0) names no place of the peer's: its address is a placeholder (irssi
    // writes 1.1.1.1), and after the yes the peer connects to us.
    const QString where =
        port == 0 ? QStringLiteral("수동 DCC: 상대방이 이쪽으로 접속합니다")
                  : QStringLiteral("%1:%2").arg(QString::fromStdString(address)).arg(port);
    Label1 = new QLabel(
        cp949::toUnicode(peerNick) + QStringLiteral("님이 1:1 대화를 요청합니다 (%1)").arg(where),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);  // the nick comes from the peer
    Label1->setWordWrap(true);
    AcceptChat = makeButton(this, "AcceptChat", QStringLiteral("수락"));
    DeclineChat = makeButton(this, "DeclineChat", QStringLiteral("거절"));
    AcceptChat->setDefault(true);

    const DccIgnoreBox ignore = makeDccIgnoreBox(
        this, QStringLiteral("1분동안 이사람이 보내는 DCC 요청을 무시함."), ignoredForever);
    GroupBox1 = ignore.group;
    Button1 = ignore.forAMinute;
    CheckBox1 = ignore.forEver;
    Button1->setAutoDefault(false);  // as every button of this prompt: Enter means 수락

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AcceptChat);
    buttons->addWidget(DeclineChat);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox1);
    setFixedWidth(340);
    setFixedHeight(sizeHint().height());
    AcceptChat->setFocus();

    connect(AcceptChat, &QPushButton::clicked, this, [this] { choose(Choice::Accept); });
    connect(DeclineChat, &QPushButton::clicked, this, [this] { choose(Choice::Decline); });
    connect(Button1, &QPushButton::clicked, this, [this] { choose(Choice::IgnoreForAMinute); });
    connect(CheckBox1, &QCheckBox::toggled, this, &TDCCChatAskForm::ignoreForeverToggled);

    clock_->setTickHandler([this](TransferTimer timer) {
        if (timer == TransferTimer::TimeOut) timeOutTick();
    });
    clock_->start(TransferTimer::TimeOut);
}

TDCCChatAskForm::~TDCCChatAskForm() {
    clock_->setTickHandler({});
}

void TDCCChatAskForm::timeOutTick() {
    if (++timeoutTicks_ > DccTransfer::kTimeOutTicks) choose(Choice::TimedOut);
}

void TDCCChatAskForm::choose(Choice choice) {
    if (done_) return;
    done_ = true;
    clock_->stop(TransferTimer::TimeOut);
    emit answered(int(choice));
    close();
}

void TDCCChatAskForm::dismiss() {
    done_ = true;
    clock_->stop(TransferTimer::TimeOut);
    close();
}

void TDCCChatAskForm::closeEvent(QCloseEvent* event) {
    if (!done_) {
        done_ = true;
        clock_->stop(TransferTimer::TimeOut);
        emit answered(int(Choice::Decline));
    }
    event->accept();
}

void TDCCChatAskForm::reject() {
    close();
}

}  // namespace quib
