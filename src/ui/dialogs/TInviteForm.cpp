/*
 * Builds the invitation window: a plain-text label with the given text above two buttons, Join and
 * Close. Join sends a JOIN for the stored channel through the server reference and then closes;
 * Close only closes. The window deletes itself on close, so each invitation is its own short-lived
 * instance.
 */
#include "ui/dialogs/TInviteForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/irc/IrcServer.h"
#include "ui/platform/Controls.h"

namespace quib {

TInviteForm::TInviteForm(const QString& text, std::string channel, IrcServer& server,
                         QWidget* parent)
    : QDialog(parent), channel_(std::move(channel)), server_(server) {
    setObjectName(QStringLiteral("InviteForm"));
    setWindowTitle(QStringLiteral("채널 초대"));
    // Closing from either button also deletes the window, so the server reference only has to
    // outlive the open window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    Label1 = new QLabel(text, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);  // names come from whoever invites
    Label1->setWordWrap(true);
    Join = makeButton(this, "Join", QStringLiteral("입장"));
    Close = makeButton(this, "Close", QStringLiteral("닫기"));
    // Enter typed for another window must not join: no button is the default.
    Join->setAutoDefault(false);
    Close->setAutoDefault(false);
    connect(Join, &QPushButton::clicked, this, &TInviteForm::JoinClick);
    connect(Close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Join);
    buttons->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

void TInviteForm::JoinClick() {
    // The channel goes out as the bytes stored at construction, with no re-encoding here.
    server_.Send("JOIN %s\r\n", channel_.c_str());
    close();
}

}  // namespace quib
