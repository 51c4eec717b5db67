/*
 * The program's debug window: an output pane over the log store above a one-line command line. The
 * event filter routes Enter to CommandLineEnter, Up/Down to the typed-line history, and
 * PageUp/PageDown to scrolling the pane. CommandLineEnter runs slash commands against the server
 * and passes this window along, so a command's output and queries come back through showLine,
 * clearOutput, openQuery and showInQuery.
 */
#include "ui/channel/TDebugStatus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "core/channel/LineStore.h"
#include "core/channel/PrivateWindowList.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/TypedText.h"
#include "core/platform/Utf8.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/OutputView.h"

namespace quib {

TDebugStatus::TDebugStatus(LineStore& log, IrcServer& server, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), server_(server) {
    setObjectName("DebugStatus");
    setWindowTitle(QStringLiteral("프로그램 개-_-발용 창"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    resize(554, 572);
    // The window is centred on the primary screen only when there is one; otherwise it stays where
    // Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    RichEdit1 = new OutputView(log_, this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->followPaneFont(font);
    FindBar::attach(RichEdit1);
    CommandLine = new QLineEdit(this);
    CommandLine->setObjectName("CommandLine");
    CommandLine->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(CommandLine);
    CommandLine->setFocus();
}

bool TDebugStatus::eventFilter(QObject* watched, QEvent* event) {
    // Enter sends whatever modifier keys are held; the line edit would let some through.
    if (watched == CommandLine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandLineEnter();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const auto line = key == Qt::Key_Up
                                  ? history_.older(cp949::fromUnicode(CommandLine->text()))
                                  : history_.newer();
            if (line) CommandLine->setText(cp949::toUnicode(*line));
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            RichEdit1->scrollPage(key == Qt::Key_PageUp ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDebugStatus::CommandLineEnter() {
    // Nothing typed means no history entry and no command. History keeps the cp949 bytes.
    const std::string typed = typedBytes(CommandLine->text(), kMaxCommandBytes);
    if (typed.empty()) return;
    history_.add(typed);
    // The text is encoded for the server's UTF-8 setting, then cut to the longest prefix that fits
    // kMaxCommandBytes in that encoding.
    std::string text = typedForServer(CommandLine->text(), server_.utf8());
    text.resize(serverPrefixLength(text, kMaxCommandBytes, server_.utf8()));
    if (text.front() == '/') {
        // The leading slash is dropped before the command is run.
        TypedLine::runCommand(server_, *this, {}, std::string_view(text).substr(1));
    } else {
        // Without a leading slash nothing is sent: only a notice goes into the log.
        log_.appendRaw(cp949::fromUtf8(
            "당신은 채널에 있지 않습니다. 명령어를 치시려면 '/명령어'로 사용하세요.\r\n"));
    }
    CommandLine->clear();
}

void TDebugStatus::showLine(std::string_view displayLine) {
    log_.appendDisplayLine(displayLine);
}

void TDebugStatus::clearOutput() {
    log_.clear();
}

void TDebugStatus::openQuery(const std::string& nick) {
    // With no private window list set, nothing opens.
    if (privateWindows_) privateWindows_->open(nick).showNormal();
}

bool TDebugStatus::showInQuery(const std::string& nick, std::string_view displayLine) {
    // False means the line was not shown, either because there is no list or because no window is
    // open for that nick.
    PrivateView* window = privateWindows_ ? privateWindows_->find(nick) : nullptr;
    if (!window) return false;
    window->appendOwnLine(displayLine);
    return true;
}

}  // namespace quib
