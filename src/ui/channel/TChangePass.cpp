/*
 * The dialog asks for a channel key and either sets it or removes it through ChannelCommands.
 * prepare must run before each showing: it sets the title, sets the OK caption and empties the
 * field. OKClick reads that caption to decide which command to send, and it sends the field's
 * cp949 bytes unchecked.
 */
#include "ui/channel/TChangePass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/channel/ChannelCommands.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {
// The base size; prepare may grow the height but never the width.
constexpr int kWidth = 172;
constexpr int kHeight = 99;
// These captions are shown on the OK button and also act as the mode switch compared in OKClick.
const QString kSetCaption = QStringLiteral("암호걸기");
const QString kRemoveCaption = QStringLiteral("암호풀기");
}  // namespace

TChangePass::TChangePass(ChannelCommands& commands, QWidget* parent)
    : QDialog(parent), commands_(commands) {
    setObjectName(QStringLiteral("ChangePass"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* prompt = new QLabel(QStringLiteral("암호를 입력해주세요:"), this);
    RichEdit1 = new QLineEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    auto* note =
        new QLabel(QStringLiteral("*주의 : 채널에 암호를 풀때도 패스워드가 필요합니다."), this);
    note->setWordWrap(true);
    OK = new QPushButton(kSetCaption, this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("취소"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(prompt);
    layout->addWidget(RichEdit1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(OK, &QPushButton::clicked, this, &TChangePass::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(kWidth, kHeight);
}

void TChangePass::prepare(bool setting) {
    setWindowTitle(setting ? QStringLiteral("채널 암호 걸기") : QStringLiteral("채널 암호 풀기"));
    OK->setText(setting ? kSetCaption : kRemoveCaption);
    RichEdit1->clear();
    // The wrapped note may need more height than the design's 99 pixels with this font.
    resize(kWidth, std::max(kHeight, layout()->totalHeightForWidth(kWidth)));
}

void TChangePass::OKClick() {
    // Nothing is checked: the server judges the key.
    const std::string key = cp949::fromUnicode(RichEdit1->text());
    // Any caption other than kSetCaption, in practice the one prepare set for removing, sends
    // removeKey.
    if (OK->text() == kSetCaption)
        commands_.setKey(key);
    else
        commands_.removeKey(key);
    accept();
}

}  // namespace quib
