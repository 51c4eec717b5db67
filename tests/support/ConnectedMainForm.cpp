/*
 * Drives a real main window against the ngircd fixture. Each constructor builds the window around
 * a fresh core that uses this object's installation paths and prompter. connectAs fills the
 * profile and starts the connection, and joinAndWaitFor types a JOIN into the status window and
 * polls the channel's member list. Every wait goes through a loop that keeps processing events, so
 * the sockets progress. The free helpers search a LineStore, type arbitrary characters as key
 * events, and keep a raw peer answering PINGs.
 */
#include "ConnectedMainForm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "core/channel/LineStore.h"
#include "core/session/MainSock.h"
#include "support/IrcTestClient.h"
#include "core/app/QuibCore.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TDebugStatus.h"

namespace quib::test {

ConnectedMainForm::ConnectedMainForm(Ngircd::Options options)
    : ownServer_(std::make_unique<Ngircd>(options)), server(*ownServer_) {
    form_ = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
    form_->show();
}

// ownServer_ stays null here, so the shared server must outlive this object.
ConnectedMainForm::ConnectedMainForm(Ngircd& sharedServer) : server(sharedServer) {
    form_ = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
    form_->show();
}

ConnectedMainForm::~ConnectedMainForm() = default;

bool ConnectedMainForm::connectAs(const std::string& nick, int timeoutMs) {
    if (!server.isRunning()) return false;
    form_->profile().nickName = nick;
    form_->profile().userId = "quibuser";
    form_->profile().realName = "Quib Whole";
    // As the connect dialog fills it before it connects.
    form_->profile().serverAddress = server.address();
    form_->profile().serverPort = std::to_string(server.port());
    MainSock& connection = mainSock();
    // A failed start returns at once instead of waiting out the timeout.
    if (!connection.StartConnect(server.address(), std::to_string(server.port()))) return false;
    // The welcome carries the accepted nick in its target field.
    return QTest::qWaitFor(
        [&] {
            // The nick comparison also rejects a registration in which the server assigned a
            // different nick.
            return connection.state() == ConnectionState::Connected && connection.registered() &&
                   connection.OwnNick() == nick;
        },
        timeoutMs);
}

MainSock& ConnectedMainForm::mainSock() {
    return *form_->mainSock();
}

TChanForm* ConnectedMainForm::window(std::string_view channel) {
    Channel* found = mainSock().Windows().findByName(channel);
    return found ? dynamic_cast<TChanForm*>(found->view.get()) : nullptr;
}

TChanForm* ConnectedMainForm::joinAndWaitFor(const char* channel, const char* member) {
    typeInStatusWindow(QString("/JOIN ") + channel);
    const bool ready = QTest::qWaitFor(
        [&] {
            TChanForm* joined = window(channel);
            return joined && joined->channel().members().find(member) >= 0;
        },
        10000);
    // The pointer is looked up again because the lambda's copy was local to each poll.
    return ready ? window(channel) : nullptr;
}

void ConnectedMainForm::typeInStatusWindow(const QString& text) {
    auto* commandLine = form_->debugStatus()->findChild<QLineEdit*>("CommandLine");
    // Without a command line nothing is typed, and a join then simply times out.
    if (!commandLine) return;
    commandLine->clear();
    typeCharacters(commandLine, text);
    QTest::keyClick(commandLine, Qt::Key_Return);
}

void typeCharacters(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // Key_unknown with text makes the line edit insert the character itself, which also covers
        // characters outside Latin-1.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

int64_t findLine(const LineStore& store, const QString& text, int64_t from) {
    // A negative `from` is clamped to zero.
    for (int64_t i = std::max<int64_t>(from, 0); i < store.lineCount(); ++i)
        if (store.text(i) == text) return i;
    return -1;
}

int64_t waitForLine(const LineStore& store, const QString& text, int64_t from, int timeoutMs) {
    int64_t found = -1;
    const bool appeared = QTest::qWaitFor(
        [&] {
            found = findLine(store, text, from);
            // Later searches start where this one stopped.
            if (found < 0) from = std::max(from, store.lineCount());
            return found >= 0;
        },
        timeoutMs);
    return appeared ? found : -1;
}

bool waitAnsweringPings(IrcTestClient& peer, const std::function<bool()>& done, int timeoutMs) {
    PosixStream& stream = peer.stream();
    return stream.waitUntil(
        [&] {
            // takeLine("") drains every buffered line, and non-PING lines are dropped. substr(4)
            // keeps the token with its leading space, so "PING :abc" is answered with "PONG :abc".
            while (auto line = stream.takeLine("")) {
                if (line->rfind("PING ", 0) == 0) stream.send("PONG" + line->substr(4));
            }
            return done();
        },
        timeoutMs);
}

}  // namespace quib::test
