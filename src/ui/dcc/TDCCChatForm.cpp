#include "ui/dcc/TDCCChatForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccConnectionList.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/platform/TypedText.h"
#include "core/platform/Utf8.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/OutputView.h"

namespace quib {

TDCCChatForm::TDCCChatForm(Context context, const DCCSock& record, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      connectionId_(record.id),
      kind_(record.kind),
      argument_(record.argument),
      peerAddress_(record.peerAddress),
      peerPort_(record.peerPort),
      token_(record.token),
      chat_(context.server, *this, record.peerNick) {
    setObjectName("DCCChatForm");
    // Closed is gone: the record leaves with the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("DCC 1:1 대화 - %1").arg(cp949::toUnicode(record.peerNick)));
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    resize(442, 570);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    RichEdit1 = new OutputView(chat_.conversation(), this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->followPaneFont(font);
    FindBar::attach(RichEdit1);
    CommandLine = new QLineEdit(this);
    CommandLine->setObjectName("CommandLine");
    CommandLine->setMaxLength(kCommandLineLength);
    CommandLine->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(CommandLine);
    CommandLine->setFocus();
}

TDCCChatForm::~TDCCChatForm() = default;

bool TDCCChatForm::start() {
    if (kind_ == "SCHT") {
        if (!chat_.offer()) return false;
        // A passive offer's answer finds the record by its token.
        if (DCCSock* record = context_.records.findById(connectionId_))
            record->token = chat_.passiveToken();
        return true;
    }
    // A passive offer: we listen and the peer connects (the window stays whatever happens).
    if (!token_.empty())
        chat_.listenForPeer(token_);
    else
        chat_.connectTo(peerAddress_, peerPort_);
    return true;
}

void TDCCChatForm::chatConnected() {}

void TDCCChatForm::chatEnded() {
    CommandLine->setEnabled(false);
}

void TDCCChatForm::showChatError(const std::string& text, const std::string& caption) {
    context_.prompter.message(this, text, caption);
}

bool TDCCChatForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CommandLine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandLineKeyDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDCCChatForm::CommandLineKeyDown() {
    // The peer is a user of our server: the chat talks the server's encoding.
    const bool utf8 = context_.server.utf8();
    std::string text = typedForServer(CommandLine->text(), utf8);
    text.resize(serverPrefixLength(text, DccChat::kTypedLineBytes, utf8));
    chat_.say(text);
    CommandLine->clear();
}

void TDCCChatForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TDCCChatForm::FormClose() {
    chat_.close();
    context_.records.remove(context_.records.findById(connectionId_));
}

}  // namespace quib
