/*
 * Builds and runs a top-level window for a private conversation: an output pane that draws from
 * the form's own line store, with a command line and a send button below it. Text that is typed or
 * pasted goes through sendLines or sendPastedLines into TypedLine. TypedLine either runs a slash
 * command or sends a message, and uses this form as the CommandLineWindow for echo and output.
 * Incoming lines arrive through showMessage, which stores them, alerts when the window is not
 * active and passes them on to the WindowAttention if one is set. The form also reports its
 * activation and its destruction to that WindowAttention, so the unread state it keeps for this
 * window follows.
 */
#include "ui/channel/TPrivateForm.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/channel/OutgoingMessage.h"
#include "core/channel/PrivateWindowList.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Utf8.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/PasteQuestion.h"
#include "ui/channel/WindowAttention.h"
#include "ui/platform/WidgetPrompter.h"
#include "ui/platform/WindowPlacement.h"

namespace quib {

TPrivateForm::TPrivateForm(const std::string& nick, IrcServer& server,
                           PrivateWindowList& privateWindows, QWidget* parent)
    : QWidget(parent, Qt::Window), nick_(nick), server_(server), privateWindows_(privateWindows) {
    setObjectName(QStringLiteral("PrivateForm"));
    // Closing this window never quits the application, even when it is the last visible top-level
    // window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // nick_ is kept as bytes, and the title converts them with cp949::toUnicode; setPeerNick
    // repeats this when the nick changes.
    setWindowTitle(cp949::toUnicode(nick_));
    QFont formFont(QStringLiteral("굴림체"));
    formFont.setPointSize(9);
    setFont(formFont);

    // The pane reads store_, a member of this form, which is why the destructor deletes the pane
    // by hand before the members go.
    IRCScreen = new OutputView(store_, this);
    IRCScreen->setObjectName(QStringLiteral("IRCScreen"));
    IRCScreen->followPaneFont(formFont);
    FindBar::attach(IRCScreen);
    CommandLine = new CommandLineEdit(this);
    CommandLine->setObjectName(QStringLiteral("CommandLine"));
    QFont commandFont(QStringLiteral("MS Sans Serif"));
    commandFont.setPointSize(8);
    CommandLine->setFont(commandFont);
    // The height is capped at two text lines plus 8 pixels; with a font height of 13 the cap is
    // 34.
    CommandLine->setMaximumHeight(2 * CommandLine->fontMetrics().height() + 8);
    Button4 = new QPushButton(QStringLiteral("보내기"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    bottom->addWidget(CommandLine, 1);
    bottom->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(IRCScreen, 1);
    layout->addLayout(bottom);
    // Focus given to the form lands in the command line.
    setFocusProxy(CommandLine);

    // Plain Enter and the button treat a leading '/' as a command; the other Enter sends the line
    // as text even when it starts with '/'.
    connect(CommandLine, &CommandLineEdit::enterPressed, this, [this] { sendLines(true); });
    connect(CommandLine, &CommandLineEdit::enterAsTextPressed, this, [this] { sendLines(false); });
    // Pasted text is offered line by line, with piece set to the room one message to this nick
    // has. Nothing is sent when there are no lines or the question is declined. On acceptance the
    // lines go straight out and the command line is emptied.
    connect(CommandLine, &CommandLineEdit::pasteTaken, this, [this](const QString& pasted) {
        const QStringList lines = PasteQuestion::linesOf(pasted);
        WidgetPrompter prompter;
        const size_t piece = OutgoingMessage::room(server_.OwnNick(), nick_, 0);
        if (lines.isEmpty() || !PasteQuestion::ask(prompter, this, lines, server_.utf8(), piece,
                                                   server_.sendInterval()))
            return;
        sendPastedLines(lines);
        CommandLine->clear();
    });
    connect(CommandLine, &CommandLineEdit::escapePressed, this,
            [this] {
                // Escape discards lines the server still holds for sending and notes the count in
                // the pane; nothing is written when none were waiting.
                if (const size_t dropped = server_.dropWaitingLines(); dropped > 0)
                    showLine(TypedLine::droppedLinesNote(dropped));
            });
    connect(Button4, &QPushButton::clicked, this, [this] { sendLines(true); });
    connect(CommandLine, &CommandLineEdit::pageRequested, IRCScreen, &OutputView::scrollPage);
    connect(IRCScreen, &OutputView::leftButtonReleased, this,
            [this] { CommandLine->setFocus(Qt::OtherFocusReason); });
    // Nick completion here offers only the peer's nick and our own.
    CommandLine->setNickSource([this] { return std::vector<std::string>{nick_}; },
                               [this] { return server_.OwnNick(); });
    resize(450, 300);
}

TPrivateForm::~TPrivateForm() {
    // The attention object is told before the pane and store go, so it keeps no state for a
    // destroyed window.
    if (attention_) attention_->windowGone(*this);
    // The pane refers to the line store, which goes before QWidget's destructor would delete
    // the children.
    delete IRCScreen;
}

void TPrivateForm::setPeerNick(const std::string& nick) {
    nick_ = nick;
    setWindowTitle(cp949::toUnicode(nick_));
}

void TPrivateForm::showMessage(const ChatMessage& message, std::string_view displayLine) {
    store_.appendDisplayLine(displayLine, message.mention);
    // Activity is read after the line is stored; only an inactive window counts a request and
    // flashes via QApplication::alert. The raise callback is showNormal, so a clicked notice
    // brings this window to the front.
    const bool active = isActiveWindow();
    if (!active) {
        ++attentionRequests_;
        QApplication::alert(this);
    }
    if (attention_)
        attention_->privateLine(*this, nick_, message, displayLine, active,
                                [this] { showNormal(); });
}

void TPrivateForm::appendOwnLine(std::string_view displayLine) {
    store_.appendDisplayLine(displayLine);
}

void TPrivateForm::placeOnFirstShow() {
    // Later shows only keep the window on the screen; the cascade runs once, guarded by placed_.
    if (placed_) {
        placement::keepOnScreen(*this);
        return;
    }
    placed_ = true;
    placement::cascade(*this);
}

void TPrivateForm::showWindow() {
    // A visible window is left as it is. Otherwise it appears without taking activation, and the
    // attribute is reset afterwards so that later shows behave normally.
    if (isVisible()) return;
    placeOnFirstShow();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TPrivateForm::showNormal() {
    if (!isVisible()) placeOnFirstShow();
    QWidget::showNormal();
    raise();
    activateWindow();
    CommandLine->setFocus(Qt::OtherFocusReason);
    // Asked from a command line, the window would lose the front again to the window the Enter
    // came from while that one finishes the key; the request is repeated once it has.
    QTimer::singleShot(0, this, [this] {
        // The deferred repeat does nothing if the window was hidden in between.
        if (!isVisible()) return;
        raise();
        activateWindow();
        CommandLine->setFocus(Qt::OtherFocusReason);
    });
}

void TPrivateForm::showLine(std::string_view displayLine) {
    store_.appendDisplayLine(displayLine);
}

void TPrivateForm::clearOutput() {
    store_.clear();
}

void TPrivateForm::openQuery(const std::string& nick) {
    // The peer's window is brought to the front, with its command line focused.
    privateWindows_.open(nick).showNormal();
}

bool TPrivateForm::showInQuery(const std::string& nick, std::string_view displayLine) {
    PrivateView* window = privateWindows_.find(nick);
    // False when no private window for that nick is open; then nothing is echoed.
    if (!window) return false;
    window->appendOwnLine(displayLine);
    return true;
}

bool TPrivateForm::event(QEvent* event) {
    // On activation the command line gets focus and the window is reported seen, with an empty
    // channel, since a private window has none.
    if (event->type() == QEvent::WindowActivate) {
        CommandLine->setFocus(Qt::OtherFocusReason);
        if (attention_) attention_->windowSeen(*this, {});
    }
    return QWidget::event(event);
}

void TPrivateForm::sendPastedLines(const QStringList& lines) {
    const bool utf8 = server_.utf8();
    // Empty lines are skipped, and every other line is sent as a message, never run as a command,
    // even when it begins with '/'.
    for (const QString& line : lines)
        if (!line.isEmpty()) TypedLine::sendMessage(server_, *this, {}, typedForServer(line, utf8));
}

void TPrivateForm::sendLines(bool slashIsCommand) {
    const QString typed = CommandLine->commandText();
    const bool utf8 = server_.utf8();
    // The typed text enters the input history before it is split, even when nothing ends up being
    // sent.
    CommandLine->rememberSent(typed);
    const QStringList lines = typed.split(u'\n');
    // Two or more lines take the paste path. "a\nb" splits into two lines; "/cmd\n" becomes "/cmd"
    // and "", so "/cmd" goes out as text and the empty line is skipped.
    if (lines.size() >= 2) {
        sendPastedLines(lines);
    } else if (!lines.isEmpty() && !lines.front().isEmpty()) {
        const QString& line = lines.front();
        // The slash is cut before the command runs: "/join #a" runs "join #a".
        if (slashIsCommand && line.startsWith(u'/'))
            TypedLine::runCommand(server_, *this, {},
                                  typedForServer(QStringView(line).mid(1), utf8));
        else
            TypedLine::sendMessage(server_, *this, {}, typedForServer(line, utf8));
    }
    CommandLine->clear();
}

}  // namespace quib
