/*
 * A fixed-size dialog that sends one private message to the nick given by setTargetNick. Send
 * converts the typed text for the server's encoding and splits it into pieces that each fit one
 * line. Each piece goes out as its own PRIVMSG and is echoed into the nick's private window when
 * one is open; the dialog is then accepted. Cancel only rejects the dialog.
 */
#include "ui/channel/TQuery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/channel/OutgoingMessage.h"
#include "core/channel/PrivateWindowList.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Utf8.h"
#include "ui/platform/Controls.h"

namespace quib {

TQuery::TQuery(IrcServer& server, QWidget* parent, PrivateWindowList* privateWindows)
    : QDialog(parent), server_(server), privateWindows_(privateWindows) {
    setObjectName("Query");
    setWindowTitle(QStringLiteral("귓속말"));
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(358, 79);

    Label1 = new QLabel(QStringLiteral("보낼사람 : 닉네임"), this);
    Label1->setObjectName("Label1");
    RichEdit1 = new QLineEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    Button1 = makeButton(this, "Button1", QStringLiteral("보내기"));
    Button2 = makeButton(this, "Button2", QStringLiteral("취소"));

    // The message and the buttons share a row: stacked, the fixed height squeezed the field
    // below its own height and cut its border off.
    auto* row = new QHBoxLayout;
    row->addWidget(RichEdit1, 1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(Label1);
    layout->addLayout(row);
    layout->addStretch();

    connect(Button1, &QPushButton::clicked, this, &TQuery::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TQuery::Button2Click);
}

void TQuery::setTargetNick(const std::string& nick) {
    targetNick_ = nick;
    // The label shows the nick converted from its stored bytes.
    Label1->setText(QStringLiteral("보낼사람 : ") + cp949::toUnicode(nick));
}

void TQuery::Button1Click() {
    // An empty message still goes out; the server answers it with its own error.
    const std::string text = typedForServer(RichEdit1->text(), server_.utf8());
    std::vector<std::string> pieces =
        OutgoingMessage::pieces(server_.OwnNick(), targetNick_, {}, text, {}, server_.utf8());
    // No pieces come back for an empty text, so one empty piece is added to keep the send.
    if (pieces.empty()) pieces.emplace_back();
    // The echo window is looked up once; without a window list, or with no window open for the
    // nick, nothing is echoed.
    PrivateView* window = privateWindows_ ? privateWindows_->find(targetNick_) : nullptr;
    for (const std::string& piece : pieces) {
        server_.Send("PRIVMSG %s :%s\r\n", targetNick_.c_str(), piece.c_str());
        if (window) window->appendOwnLine(TypedLine::ownMessageLine(server_.OwnNick(), {}, piece));
    }
    accept();
}

void TQuery::Button2Click() {
    reject();
}

}  // namespace quib
