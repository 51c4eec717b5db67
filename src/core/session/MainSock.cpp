// The session: registration and the own nick, received lines to the status log and their
// handlers, the windows kept when the connection is lost, and the operations over channels.
#include "core/session/MainSock.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "core/channel/ChatLog.h"
#include "core/channel/DisplayEncoding.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DccAddress.h"
#include "core/irc/JoinLines.h"
#include "core/irc/MessageTags.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Prompter.h"
#include "core/session/EventTexts.h"
#include "core/session/StatusNotes.h"
#include "core/setup/ConnectionProfile.h"

namespace quib {

MainSock::MainSock(SessionContext context, QObject* parent)
    : QObject(parent),
      context_(context),
      connection_(*this, context.prompter, context.statusLog),
      cap_(*this, context.statusLog),
      windows_(context.windowFactory, context.chatLog),
      privateWindows_(
          context.privateWindowFactory
              ? std::make_unique<PrivateWindowList>(*context.privateWindowFactory, context.chatLog)
              : nullptr),
      ignoreList_(context.paths),
      handlers_({*this, windows_, context.joinedChannels, context.prompter, context.statusLog,
                 *this, &noDcc_, privateWindows_.get(), context.channelList, &ignoreList_,
                 &context.profile}) {
    namesTimer_.setSingleShot(true);
    namesTimer_.setInterval(kNamesWaitMs);
    connection_.useTrustFile(context.paths.file(QStringLiteral("certs.ini")));
    // Asked per line, so switching the setting applies from the next line on.
    const LineStore::Stamp stamp = [this]() -> std::string {
        if (!context_.profile.showTime) return {};
        const QTime time = lineSaidMs_
                               ? QDateTime::fromMSecsSinceEpoch(*lineSaidMs_).toLocalTime().time()
                               : QTime::currentTime();
        return time.toString(QStringLiteral("[HH:mm] ")).toStdString();
    };
    windows_.setLineStamp(stamp);
    if (privateWindows_) privateWindows_->setLineStamp(stamp);
    applyWindowOptions();
    connect(&namesTimer_, &QTimer::timeout, this, [this] { handlers_.commitQueuedNames(); });
    connect(&connection_, &Connection::stateChanged, this, &MainSock::stateChanged);
    connect(&connection_, &Connection::reconnectCountdown, this, &MainSock::reconnectCountdown);
    connect(&connection_, &Connection::linesWaitingChanged, this, &MainSock::linesWaitingChanged);
    ownNick_.reserve(kNickCapacity);
}

MainSock::~MainSock() {
    connection_.shutDown();
}

void MainSock::DisconnectExecute() {
    Send("QUIT :Quib Version Alpha 1\r\n");
    connection_.endByUser();
}

void MainSock::quitForExit(std::chrono::milliseconds wait) {
    connection_.sayGoodbye("QUIT :Quib Version Alpha 1\r\n", wait);
}

// ---- the connection's life ----

bool MainSock::utf8() const {
    return context_.profile.utf8;
}

bool MainSock::StartConnect(const std::string& host, const std::string& port) {
    // A socket made earlier (at start-up, after a disconnect) was made before the user chose
    // this server: its encoding and features start now.
    handlers_.reset(context_.profile.utf8);
    emit serverFeaturesChanged();
    connection_.setSecurity(context_.profile.useTls, context_.profile.certFile);
    connection_.setSendInterval(std::chrono::milliseconds(context_.profile.sendIntervalMs));
    return connection_.StartConnect(host, port);
}

size_t MainSock::dropWaitingLines() {
    const size_t dropped = connection_.dropWaitingLines();
    if (dropped > 0)
        appendStatusNote(context_.statusLog, "보내지 않고 버린 줄: %zu줄\r\n", dropped);
    return dropped;
}

std::vector<std::string> MainSock::joinedChannelNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < context_.joinedChannels.count(); ++row)
        names.push_back(context_.joinedChannels.at(row));
    return names;
}

void MainSock::connectionStarting() {
    cap_.reset();
    heldLines_.clear();
    heldBytes_ = 0;
    handlers_.reset(context_.profile.utf8);
    emit serverFeaturesChanged();
    serverViewAddress_ = 0;
    lookupToken_ = std::make_shared<int>(0);
}

void MainSock::connected() {
    const ConnectionProfile& profile = context_.profile;
    // Capabilities are asked for first; the registration goes on at once beside them.
    CapNegotiation::Credentials credentials;
    credentials.accountUtf8 = cp949::toUnicode(profile.saslAccount).toUtf8().toStdString();
    credentials.passwordUtf8 = profile.saslPasswordUtf8;
    credentials.certificate = profile.hasClientCertificate();
    credentials.required = profile.saslRequired;
    credentials.passwordPlaceNoteUtf8 = profile.saslPasswordPlaceUtf8;
    cap_.start(std::move(credentials));
    if (!profile.serverPassword.empty()) Send("PASS %s\r\n", profile.serverPassword.c_str());
    Send("NICK %s\r\n", profile.nickName.c_str());
    Send("USER %s %s * :%s\r\n", profile.userId.c_str(), profile.modeDigit.c_str(),
         profile.realName.c_str());
    setOwnNick(profile.nickName);
    nickRetry_ = NickRetry(profile.nickName, profile.altNickName);
}

void MainSock::lineReceived(std::string_view line) {
    if (handlers_.echoedToStatus(line)) context_.statusLog.appendRaw(line);
    const size_t channelWindows = windows_.size();
    try {
        DispatchLine(line.data(), line.size());
    } catch (const std::exception& e) {
        // One faulty handler must not cost the lines after it, nor stop the reading while
        // someone reads about it.
        context_.prompter.notify(nullptr, e.what(), "Quib", {});
    }
    // A channel window the line opened and showed gets turns of the event loop to itself
    // before the next line (see kNewWindowPause).
    if (windows_.size() > channelWindows &&
        windows_.size() <= ServerHandlers::kMaxShownChannelWindows)
        connection_.yieldAfterLine(kNewWindowPause);
}

void MainSock::readDone() {
    handlers_.readDone();
    // A names listing whose end reply is not here yet waits for the next read; one that never
    // ends goes into its list a moment later anyway.
    if (handlers_.namesQueued() && !namesTimer_.isActive()) namesTimer_.start();
}

void MainSock::connectionEnded(bool lost) {
    if (lost) {
        // A failed attempt of the reconnection finds the list empty and keeps what it holds.
        for (int row = 0; row < context_.joinedChannels.count(); ++row) {
            const std::string& name = context_.joinedChannels.at(row);
            if (windows_.findByName(name) == nullptr) windowlessToRejoin_.push_back(name);
        }
    } else {
        windowlessToRejoin_.clear();
    }
    context_.joinedChannels.clear();
    // A lost connection made again goes away again (see welcomeReceived); the user's own end
    // of it starts the next one present.
    if (!lost) awayMessage_.clear();
    if (!lost || awayMessage_.empty()) ownAwayChanged(false);
    if (lost)
        keepWindowsAfterDrop();
    else
        windows_.clear();
    // Only a nick the server accepted is kept for the next start; one it refused is not.
    if (!ownNick_.empty() && connection_.registered()) saveOwnNick();
}

void MainSock::keepWindowsAfterDrop() {
    std::string reason = connection_.endReason();
    if (reason.empty()) reason = cp949::fromUtf8("접속이 끊어졌습니다");
    reason.resize(std::min(reason.size(), reason.find('\0')));
    // The windows' line is in the server's encoding like the rest of their lines (and logs);
    // the status window's note keeps CP949 beside its own words.
    const std::string shown =
        EventTexts(utf8()).connectionLost(utf8() ? DisplayEncoding::asUtf8(reason) : reason);
    if (DisplayEncoding::showAsUtf8(reason)) reason = cp949::fromUnicode(QString::fromUtf8(reason));
    windows_.forEach([&](Channel& channel) {
        // A failed attempt of the reconnection finds them already marked.
        if (channel.state.offline()) return;
        channel.state.setOffline(true);
        channel.state.clearMembers();
        handlers_.ShowLine(channel.state.name(), shown);
    });
    // A failed attempt of the reconnection has its own line already.
    if (connection_.registered())
        appendStatusNote(context_.statusLog, "서버와의 접속이 끊어졌습니다 (%s).\r\n",
                         reason.c_str());
}

// ---- what the handlers tell ----

bool MainSock::nickRefused(std::string_view nick, std::string_view reason) {
    if (connection_.registered()) return false;
    const std::string refused(nick);
    const std::string words(reason);
    std::optional<std::string> next = nickRetry_.next();
    if (!next) {
        appendStatusNote(context_.statusLog,
                         "닉네임 \"%s\"을(를) 쓸 수 없습니다 (%s). 더 시도할 닉네임이 없으니 "
                         "접속을 끊고 닉네임을 바꿔 주세요.\r\n",
                         refused.c_str(), words.c_str());
        return true;
    }
    appendStatusNote(context_.statusLog,
                     "닉네임 \"%s\"을(를) 쓸 수 없습니다 (%s). \"%s\"(으)로 다시 시도합니다.\r\n",
                     refused.c_str(), words.c_str(), next->c_str());
    Send("NICK %s\r\n", next->c_str());
    setOwnNick(*next);
    return true;
}

void MainSock::welcomeReceived() {
    // Without the login the user required, the connection ends instead of going on.
    if (!cap_.welcomed()) return;
    const bool rejoining = connection_.welcomed();
    // The nick the server accepted is the one kept for the next start.
    saveOwnNick();
    if (rejoining) rejoinAfterDrop();
    if (rejoining && !awayMessage_.empty()) Send("AWAY :%s\r\n", awayMessage_.c_str());
    // How the server sees us: the address a peer behind the internet can reach for DCC.
    Send("USERHOST %s\r\n", ownNick_.c_str());
    emit welcomed();
}

void MainSock::rejoinAfterDrop() {
    // Hundreds of them behind a bouncer: several to a line, as the server takes them, so that
    // the rejoin is a few lines rather than one per channel (each waits its turn in the pace).
    std::vector<std::pair<std::string, std::string>> channels;
    windows_.forEach([&channels](Channel& channel) {
        if (channel.state.offline()) channels.emplace_back(channel.state.name(), channel.state.key());
    });
    for (const std::string& name : windowlessToRejoin_) {
        // One that has a window by now was joined above (or by the user).
        if (windows_.findByName(name) == nullptr) channels.emplace_back(name, std::string());
    }
    for (const std::string& line : JoinLines::pack(channels)) Send("%s\r\n", line.c_str());
    windowlessToRejoin_.clear();
}

uint32_t MainSock::dccAddress() const {
    if (!context_.profile.dccAddress.empty())
        if (const auto chosen = parseDottedAddress(context_.profile.dccAddress)) return *chosen;
    return serverViewAddress_;
}

std::pair<uint16_t, uint16_t> MainSock::dccPortRange() const {
    const ConnectionProfile& profile = context_.profile;
    const auto port = [](int value) { return uint16_t(value >= 0 && value <= 65535 ? value : 0); };
    return {port(profile.dccPortFirst), port(profile.dccPortLast)};
}

bool MainSock::dccPassive() const {
    return dccOffersPassive(context_.profile.dccPassive, dccAddress(),
                            connection_.localIpAddress());
}

void MainSock::ownHostSeen(std::string_view host) {
    if (!context_.profile.dccAddress.empty()) {
        appendStatusNote(context_.statusLog, "DCC 요청에는 설정한 DCC 주소 %s 를 씁니다.\r\n",
                         context_.profile.dccAddress.c_str());
        return;
    }
    const std::string name(host);
    if (const auto address = parseDottedAddress(name)) {
        adoptServerView(name, address);
        return;
    }
    if (parseIPv6Address(name)) {
        adoptIPv6ServerView(name);
        return;
    }
    // A name: its addresses of both families.  An IPv4 one is what a router may translate;
    // a name with IPv6 addresses only is our own address again, as for an IPv6 literal.
    lookUpLater(name, connection_.addressLookup(), lookupToken_,
                [this, name](const std::vector<IpAddress>& addresses) {
                    for (const IpAddress& address : addresses)
                        if (const auto four = address.asIPv4()) {
                            adoptServerView(name, four);
                            return;
                        }
                    if (addresses.empty())
                        adoptServerView(name, std::nullopt);
                    else
                        adoptIPv6ServerView(name);
                });
}

void MainSock::adoptIPv6ServerView(std::string_view host) {
    // Over IPv6 the address the server sees is our own one (no router translates it): the
    // offers carry the connection's own address.
    serverViewAddress_ = 0;
    const std::string hostText(host);
    appendStatusNote(context_.statusLog,
                     "DCC 요청에는 이 컴퓨터의 주소 %s 를 씁니다 (서버가 본 주소 %s).\r\n",
                     ownAddressText().c_str(), hostText.c_str());
}

void MainSock::adoptServerView(std::string_view host, std::optional<uint32_t> seen) {
    const std::string hostText(host);
    const uint32_t local = connection_.localAddress();
    if (seen && isPublicIPv4(*seen) && *seen != local) {
        serverViewAddress_ = *seen;
        appendStatusNote(context_.statusLog,
                         "DCC 요청에는 서버가 본 우리 주소 %s 를 씁니다 (%s).\r\n",
                         formatDottedAddress(*seen).c_str(), hostText.c_str());
        return;
    }
    serverViewAddress_ = 0;
    const std::string localText = ownAddressText();
    if (!seen)
        appendStatusNote(context_.statusLog,
                         "DCC 요청에는 이 컴퓨터의 주소 %s 를 씁니다 (서버가 본 이름 %s 의 주소를 "
                         "찾지 못했습니다).\r\n",
                         localText.c_str(), hostText.c_str());
    else
        appendStatusNote(context_.statusLog,
                         "DCC 요청에는 이 컴퓨터의 주소 %s 를 씁니다 (서버가 본 주소 %s 는 밖에서 "
                         "닿을 수 없는 주소입니다).\r\n",
                         localText.c_str(), hostText.c_str());
}

void MainSock::saslRequiredFailed() {
    heldLines_.clear();
    heldBytes_ = 0;
    Send("QUIT\r\n");
    connection_.endByUser();
}

void MainSock::sendLine(std::string_view line) {
    if (!cap_.holdsBack(line)) {
        connection_.sendLine(line);
        return;
    }
    if (heldBytes_ + line.size() > kHeldLinesLimit) {
        appendStatusNote(context_.statusLog,
                         "서버와 기능을 맞추는 동안 보낼 줄이 너무 많이 쌓여 줄을 버렸습니다.\r\n");
        return;
    }
    heldBytes_ += line.size();
    heldLines_.emplace_back(line);
}

bool MainSock::takeEarlyOutput(std::string_view lines) {
    // Each goes as if written now: held back while the negotiation runs.
    while (!lines.empty()) {
        const size_t end = lines.find("\r\n");
        const size_t length = end == std::string_view::npos ? lines.size() : end + 2;
        sendLine(lines.substr(0, length));
        lines.remove_prefix(length);
    }
    return true;
}

void MainSock::negotiationEnded() {
    std::vector<std::string> held;
    held.swap(heldLines_);
    heldBytes_ = 0;
    for (const std::string& line : held) connection_.sendLine(line);
}

void MainSock::stsAdvertised(const StsPolicy& policy) {
    emit stsPolicyAdvertised(context_.profile.serverAddress, policy.port.value_or(0),
                             policy.duration ? qint64(*policy.duration) : qint64(-1));
    std::optional<uint16_t> port;
    if (policy.port && *policy.port > 0 && *policy.port <= 65535) port = uint16_t(*policy.port);
    // An upgrade leaves this connection: not from inside the reading of its lines.
    QMetaObject::invokeMethod(
        this, [this, port, duration = policy.duration] {
            connection_.applyStsPolicy(port, duration);
        },
        Qt::QueuedConnection);
}

std::string MainSock::ownAddressText() const {
    const IpAddress local = connection_.localIpAddress();
    if (const auto four = local.asIPv4()) return *four ? formatDottedAddress(*four) : "?";
    return formatIpAddress(local);
}

void MainSock::endingReason(std::string_view reason) {
    connection_.setEndReason(reason);
}

std::optional<std::string> MainSock::typedOrigin() const {
    // An error reply comes at once; one long after was not to what was typed.
    constexpr auto kRecent = std::chrono::seconds(10);
    if (typedOrigin_ && std::chrono::steady_clock::now() - typedAt_ < kRecent) return typedOrigin_;
    return std::nullopt;
}

void MainSock::channelKeyRefused(std::string_view channel) {
    // Asked once the line is handled: the question waits for the user while lines go on.
    QTimer::singleShot(0, this, [this, channel = std::string(channel)] {
        const std::optional<QString> key = context_.prompter.askText(
            nullptr, cp949::fromUtf8("채널 암호"),
            channel + cp949::fromUtf8(" 채널의 암호를 써주세요:"), QString());
        if (!key || key->trimmed().isEmpty()) return;
        Send("JOIN %s %s\r\n", channel.c_str(), cp949::fromUnicode(key->trimmed()).c_str());
    });
}

namespace {
int64_t boundedScrollback(int lines) {
    return std::clamp(lines, ConnectionProfile::kMinScrollbackLines,
                      ConnectionProfile::kMaxScrollbackLines);
}
}  // namespace

int64_t MainSock::paneLineLimit() const {
    return boundedScrollback(context_.profile.scrollbackLines);
}

void MainSock::applyWindowOptions() {
    windows_.setDefaultMemberLines(
        QuietEvents::modeOf(context_.profile.memberLines).value_or(QuietEvents::kDefaultMode));
    windows_.setLineLimit(paneLineLimit());
    if (privateWindows_) privateWindows_->setLineLimit(paneLineLimit());
    context_.statusLog.setLineLimit(boundedScrollback(context_.profile.statusScrollbackLines));
}

void MainSock::statusNote(std::string_view displayLine) {
    context_.statusLog.appendDisplayLine(displayLine);
}

void MainSock::askWhois(std::string_view nick, std::string_view windowTarget) {
    handlers_.expectWhois(nick, windowTarget);
    // A refusal (no such nick) is shown where it was asked, as for a typed line.
    typedLineSent(windowTarget);
    IrcServer::askWhois(nick, windowTarget);
}

void MainSock::invited(std::string_view nick, std::string_view channel,
                       std::string_view displayLine) {
    // Without a window to tell it (no one listening), the status window has it.
    if (!isSignalConnected(QMetaMethod::fromSignal(&MainSock::invitedTo))) {
        statusNote(displayLine);
        return;
    }
    emit invitedTo(QByteArray(nick.data(), qsizetype(nick.size())),
                   QByteArray(channel.data(), qsizetype(channel.size())),
                   QByteArray(displayLine.data(), qsizetype(displayLine.size())));
}

void MainSock::setAway(const std::string& message) {
    awayMessage_ = message;
    IrcServer::setAway(message);
}

void MainSock::ownAwayChanged(bool away) {
    if (away == away_) return;
    away_ = away;
    emit awayChanged(away);
}

void MainSock::typedLineSent(std::string_view windowTarget) {
    typedOrigin_ = std::string(windowTarget);
    typedAt_ = std::chrono::steady_clock::now();
}

void MainSock::setOwnNick(std::string_view nick) {
    const std::string_view kept = nick.substr(0, cp949::prefixLength(nick, kNickCapacity - 1));
    if (kept == ownNick_) return;
    ownNick_.assign(kept);
    emit ownNickChanged();
}

void MainSock::saveOwnNick() {
    context_.paths.settings().writeString("MyInfo", "NickName", ownNick_);
}

void MainSock::setDccHandler(DccOfferHandler* handler) {
    dccHandler_ = handler ? handler : &noDcc_;
    handlers_.setDccHandler(*dccHandler_);
}

void MainSock::StartDccOffer(const char* kind, const std::string& nick) {
    dccHandler_->StartDccOffer(kind, nick);
}

void MainSock::StartDccFileOffer(const std::string& nick, const std::string& path) {
    dccHandler_->StartDccFileOffer(nick, path);
}

// ---- lines and the operations over channels ----

void MainSock::DispatchLine(const char* line, size_t length) {
    if (!line || length <= 1) return;
    if (cap_.handleRaw(std::string_view(line, length))) return;
    ParsedLine parsed;
    if (!parseLine(std::string_view(line, length), workCopy_.data(), parsed)) return;
    if (cap_.handle(parsed)) return;
    // A line with a server-time tag (a bouncer's replay) is shown and logged at the time it
    // was said.
    const std::optional<int64_t> said = tags::serverTime(parsed.Tags);
    if (!said) {
        handlers_.dispatch(parsed);
        return;
    }
    struct LineTime {
        std::optional<int64_t>& shown;
        ChatLog* log;
        ~LineTime() {
            shown.reset();
            if (log) log->setLineTime(std::nullopt);
        }
    } lineTime{lineSaidMs_, context_.chatLog};
    lineSaidMs_ = said;
    if (context_.chatLog) context_.chatLog->setLineTime(said);
    handlers_.dispatch(parsed);
}

void MainSock::ShowLine(std::string_view channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    handlers_.ShowLine(channel, format, args);
    va_end(args);
}

void MainSock::ApplyToNick(std::string_view action, std::string_view newNick,
                           std::string_view oldNick, const char* format, ...) {
    va_list args;
    va_start(args, format);
    handlers_.ApplyToNick(action, newNick, oldNick, format, args);
    va_end(args);
}

void MainSock::RemoveNickFromChannel(std::string_view nick, std::string_view channel) {
    handlers_.RemoveNickFromChannel(nick, channel);
}

void MainSock::ApplyNickMode(std::string_view argument, std::string_view channel,
                             std::string_view mode) {
    handlers_.ApplyNickMode(argument, channel, mode);
}

}  // namespace quib
