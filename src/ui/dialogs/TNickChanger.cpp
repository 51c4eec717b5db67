/*
 * Builds the nick-change window and sends NICK with what the user typed. limitToServerBytes holds
 * the name box to the server's nick length in bytes and asks the features at each edit, so a limit
 * learned after construction still applies. showChanger centres a parentless window on the primary
 * screen when it is not yet visible and brings it forward; Change sends and closes, Cancel only
 * closes.
 */
#include "ui/dialogs/TNickChanger.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Utf8.h"
#include "ui/platform/ByteLimit.h"
#include "ui/platform/Controls.h"

namespace quib {

TNickChanger::TNickChanger(IrcServer& server, QWidget* parent) : QDialog(parent), server_(server) {
    setObjectName("NickChanger");
    setWindowTitle(QStringLiteral("닉네임 변경"));
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(216, 79);

    Label1 = new QLabel(QStringLiteral("바꿀 닉네임을 입력해주세요."), this);
    Label1->setObjectName("Label1");
    NickEdit = new QLineEdit(this);
    NickEdit->setObjectName("NickEdit");
    // With no features yet, or no nick length advertised, the lambda returns nothing and the box
    // is unlimited.
    limitToServerBytes(NickEdit, server_, [this]() -> std::optional<int> {
        const ServerFeatures* features = server_.features();
        return features ? features->nickLength() : std::nullopt;
    });
    Change = makeButton(this, "Change", QStringLiteral("바꾸기!"));
    Cancel = makeButton(this, "Cancel", QStringLiteral("취소-_-"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Change);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(Label1);
    layout->addWidget(NickEdit);
    layout->addLayout(buttons);

    // Enter in the nick field presses Change.
    Change->setDefault(true);
    connect(Change, &QPushButton::clicked, this, &TNickChanger::ChangeClick);
    connect(Cancel, &QPushButton::clicked, this, &TNickChanger::CancelClick);
}

void TNickChanger::showChanger() {
    // Only a hidden, parentless window is moved. Example: with a 1920x1040 available area at the
    // origin, the 216x79 window's rect centre is (107, 39), so it goes to (853, 481).
    if (!parentWidget() && !isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TNickChanger::ChangeClick() {
    // Sent exactly as typed: the server judges the name.
    const std::string nick = typedForServer(NickEdit->text(), server_.utf8());
    server_.Send("NICK %s\r\n", nick.c_str());
    // Without WA_DeleteOnClose, close() only hides the dialog, so the same object and its text
    // serve the next showChanger.
    close();
}

void TNickChanger::CancelClick() {
    close();
}

}  // namespace quib
