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

namespace quib {

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
}  // namespace

TDCCChatAskForm::TDCCChatAskForm(const std::string& peerNick, const std::string& address,
                                 uint16_t port, bool ignoredForever,
                                 std::unique_ptr<TransferClock> clock)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      clock_(clock ? std::move(clock) : std::make_unique<TimerTransferClock>()) {
    setObjectName(QStringLiteral("DCCChatAskForm"));
    setWindowTitle(QStringLiteral("DCC 1:1 대화 요청"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("굴림체"), 9));

    Label1 =
        new QLabel(cp949::toUnicode(peerNick) + QStringLiteral("님이 1:1 대화를 요청합니다 (%1:%2)")
                                                    .arg(QString::fromStdString(address))
                                                    .arg(port),
                   this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);  // the nick comes from the peer
    Label1->setWordWrap(true);
    AcceptChat = makeButton(this, "AcceptChat", QStringLiteral("수락"));
    DeclineChat = makeButton(this, "DeclineChat", QStringLiteral("거절"));
    AcceptChat->setDefault(true);

    GroupBox1 = new QGroupBox(QStringLiteral("DCC 공격 방어"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Button1 = makeButton(GroupBox1, "Button1",
                         QStringLiteral("1분동안 이사람이 보내는 DCC 요청을 무시함."));
    CheckBox1 = new QCheckBox(QStringLiteral("평-_-생 무시"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(ignoredForever);
    auto* group1Layout = new QVBoxLayout(GroupBox1);
    group1Layout->setContentsMargins(6, 4, 6, 4);
    group1Layout->setSpacing(2);
    group1Layout->addWidget(Button1);
    group1Layout->addWidget(CheckBox1);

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
