#include "core/session/EventTexts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"

namespace quib::eventText {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

thread_local bool tUtf8Words = false;

// The Korean words are written here as UTF-8 and become CP949 once; the lines of a UTF-8
// server take them as written.
struct Words {
    explicit Words(const char* utf8) : bytes(cp949::fromUtf8(utf8)), utf8(utf8) {}
    operator std::string_view() const { return tUtf8Words ? utf8 : std::string_view(bytes); }
    std::string bytes;
    std::string_view utf8;
};

// Text fills a place up to its first NUL, as "%s" did.
std::string_view upToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

constexpr size_t kRoom = IrcServer::kLineCapacity - 1;

// The parts joined, and fitted to a display line.  When a received part arrived in UTF-8 the
// whole line is written in UTF-8 (our Korean words included), so it is shown by the same rule
// as the status window shows the raw line; otherwise it stays CP949.
std::string line(std::initializer_list<std::string_view> parts) {
    std::string out;
    bool utf8 = false;
    size_t total = 0;
    for (std::string_view part : parts) {
        total += part.size();
        utf8 = utf8 || DisplayEncoding::showAsUtf8(part);
    }
    out.reserve(total);
    for (std::string_view part : parts) {
        if (utf8)
            out += DisplayEncoding::asUtf8(part);
        else
            out += part;
    }
    out.resize(fitDisplayLine(out.data(), out.size()));
    return out;
}

// Length of the longest prefix of at most `room` bytes that does not split a UTF-8 sequence.
size_t utf8PrefixLength(std::string_view text, size_t room) {
    size_t cut = std::min(room, text.size());
    if (cut == text.size()) return cut;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

Utf8Words::Utf8Words(bool on) : was_(tUtf8Words) {
    tUtf8Words = on;
}

Utf8Words::~Utf8Words() {
    tUtf8Words = was_;
}

bool Utf8Words::active() {
    return tUtf8Words;
}

size_t fitDisplayLine(char* data, size_t length) {
    if (length <= kRoom) return length;
    const std::string_view held(data, kRoom);
    const size_t utf8Kept = utf8PrefixLength(held, kRoom - kLineEnd.size());
    const size_t kept = DisplayEncoding::showAsUtf8(held.substr(0, utf8Kept))
                            ? utf8Kept
                            : cp949::prefixLength(held, kRoom - kLineEnd.size());
    std::memcpy(data + kept, kLineEnd.data(), kLineEnd.size());
    return kept + kLineEnd.size();
}

std::string_view channelMessage(LineBuffer& buffer, std::string_view nick, std::string_view text) {
    // Copied as far as the room goes; the whole length decides whether the line is cut.
    size_t length = 0;
    for (std::string_view part : {std::string_view(kBold), std::string_view("<"), nick,
                                  std::string_view(">"), std::string_view(kBold),
                                  std::string_view(" "), upToNul(text), kLineEnd}) {
        const size_t stored = std::min(length, kRoom);
        const size_t taken = std::min(part.size(), kRoom - stored);
        if (taken > 0) std::memcpy(buffer.data() + stored, part.data(), taken);
        length += part.size();
    }
    return {buffer.data(), fitDisplayLine(buffer.data(), length)};
}

std::string action(std::string_view nick, std::string_view text) {
    return line({kActionColour, "* ", nick, " ", upToNul(text), kLineEnd});
}

std::string channelNotice(std::string_view nick, std::string_view text) {
    return line({kBold, "-", nick, "-", kBold, " ", upToNul(text), kLineEnd});
}

std::string ownNickChange(std::string_view oldNick, std::string_view newNick) {
    static const Words before("*** 당신의 닉네임이 "), middle(" 에서 "),
        after(" (으)로 변경되었습니다. ***");
    return line({kEventColour, before, oldNick, middle, newNick, after, kLineEnd});
}

std::string nickChange(std::string_view oldNick, std::string_view newNick) {
    static const Words middle(" 님이 "), after(" (으)로 닉네임을 변경하셨습니다. ***");
    return line({kEventColour, "*** ", oldNick, middle, newNick, after, kLineEnd});
}

std::string ownJoin(std::string_view channel) {
    static const Words after(" 채널에서 대화를시작합니다. ***");
    return line({kEventColour, "*** ", channel, after, kLineEnd});
}

std::string join(std::string_view nick) {
    static const Words after(" 님이 입장하셨습니다. ***");
    return line({kEventColour, "*** ", nick, after, kLineEnd});
}

std::string part(std::string_view nick, std::optional<std::string_view> reason) {
    static const Words after(" 님이 퇴장하셨습니다.");
    if (reason)
        return line({kEventColour, "*** ", nick, after, " (", *reason, ") ***", kLineEnd});
    return line({kEventColour, "*** ", nick, after, " ***", kLineEnd});
}

std::string quit(std::string_view nick, std::string_view message) {
    static const Words after(" 님이 서버에서 접속을 끊으셨습니다.");
    if (!message.empty())
        return line({kQuitColour, "*** ", nick, after, " (", message, ") ***", kLineEnd});
    return line({kQuitColour, "*** ", nick, after, " ***", kLineEnd});
}

std::string awayNow(std::string_view nick, std::string_view message) {
    static const Words after(" 님이 자리를 비웠습니다");
    if (!message.empty())
        return line({kEventColour, "*** ", nick, after, " (", message, ") ***", kLineEnd});
    return line({kEventColour, "*** ", nick, after, ". ***", kLineEnd});
}

std::string backNow(std::string_view nick) {
    static const Words after(" 님이 자리로 돌아왔습니다. ***");
    return line({kEventColour, "*** ", nick, after, kLineEnd});
}

std::string modeChange(std::string_view nick, std::string_view modes) {
    static const Words middle(" 님이 "), after(" (을)를 설정하셨습니다. ***");
    return line({kEventColour, "*** ", nick, middle, modes, after, kLineEnd});
}

std::string topicChange(std::string_view nick, std::string_view topic) {
    static const Words middle(" 님이 방제를 '"), after("' 로 설정하셨습니다.");
    return line({kEventColour, "*** ", nick, middle, topic, after, kLineEnd});
}

std::string topicSetAt(std::string_view whenText, std::string_view setter) {
    static const Words middle("에 "), after(" 님에 의해 방제가 설정되었습니다.");
    return line({kEventColour, "*** ", whenText, middle, setter, after, kLineEnd});
}

std::string ownKick(std::string_view kicker, std::optional<std::string_view> reason) {
    static const Words after(" 님이 당신을 강제로 퇴장시키셨습니다.");
    if (reason) return line({kEventColour, "*** ", kicker, after, "(", *reason, ") ***", kLineEnd});
    return line({kEventColour, "*** ", kicker, after, " ***", kLineEnd});
}

std::string kick(std::string_view kicker, std::string_view victim,
                 std::optional<std::string_view> reason) {
    static const Words middle(" 님이 "), after(" 님을 강제로 퇴장시키셨습니다.");
    if (reason)
        return line(
            {kEventColour, "*** ", kicker, middle, victim, after, "(", *reason, ") ***", kLineEnd});
    return line({kEventColour, "*** ", kicker, middle, victim, after, " ***", kLineEnd});
}

std::string connectionLost(std::string_view reason) {
    static const Words before("*** 서버와의 접속이 끊어졌습니다 (");
    return line({kQuitColour, before, reason, ")", kLineEnd});
}

std::string privateMessage(std::string_view nick, std::string_view text) {
    return line({kBold, "<", nick, ">", kBold, " ", text, kLineEnd});
}

std::string privateAction(std::string_view nick, std::string_view text) {
    return line({kActionColour, "* ", nick, " ", text, kLineEnd});
}

std::string privateNotice(std::string_view nick, std::string_view text) {
    return line({kBold, "-", nick, "-", kBold, " ", text, kLineEnd});
}

std::string ctcpRequest(std::string_view nick, std::string_view request) {
    static const Words middle(" 님의 CTCP "), after(" 요청 (응답하지 않습니다)");
    return line({kEventColour, "*** ", nick, middle, request, after, kLineEnd});
}

std::string ctcpReply(std::string_view nick, std::string_view reply) {
    static const Words middle(" 님의 CTCP 응답: ");
    return line({kEventColour, "*** ", nick, middle, reply, kLineEnd});
}

std::string invited(std::string_view nick, std::string_view channel) {
    static const Words middle(" 님이 "), after(" 채널로 초대하셨습니다. ***");
    return line({kEventColour, "*** ", nick, middle, channel, after, kLineEnd});
}

std::string serverNotice(std::string_view server, std::string_view text) {
    return line({"-", server, "- ", text, kLineEnd});
}

std::string windowsBounded(size_t windows, std::string_view channel) {
    static const Words before("*** 채널 창이 "),
        middle("개에 이르러 "),
        after(" 채널부터는 새 창을 열지 않습니다. 채널 목록에는 들어 있습니다. ***");
    const std::string count = std::to_string(windows);
    return line({kEventColour, before, count, middle, channel, after, kLineEnd});
}

std::string privateWindowsBounded(size_t windows, std::string_view nick) {
    static const Words before("*** 대화 창이 "),
        middle("개에 이르러 "),
        after(" 님부터 새로 오는 메시지는 새 창 없이 상태창에 보입니다. ***");
    const std::string count = std::to_string(windows);
    return line({kEventColour, before, count, middle, nick, after, kLineEnd});
}

std::string windowsHidden(size_t windows, std::string_view channel) {
    static const Words before("*** 채널 창이 "),
        middle("개를 넘어 "),
        after(" 채널부터는 창을 띄우지 않습니다. 채널 목록에서 두 번 누르면 열립니다. ***");
    const std::string count = std::to_string(windows);
    return line({kEventColour, before, count, middle, channel, after, kLineEnd});
}

std::string refusal(int numeric, std::string_view subject) {
    static const Words noSuchNick(": 그런 닉네임이나 채널이 없습니다."),
        cannotSend(
            ": 이 채널에 말할 수 없습니다. (말하기가 제한되었거나 채널 밖에서 보낼 수 없습니다)"),
        tooManyChannels(
            ": 이 서버에서 한 사람이 들어갈 수 있는 채널 수를 넘어서 더 들어갈 수 없습니다."),
        badNick(": 쓸 수 없는 닉네임입니다."),
        nickInUse(": 이미 다른 사람이 쓰고 있는 닉네임입니다."),
        full(": 채널 인원이 다 차서 들어갈 수 없습니다."),
        inviteOnly(": 초대받은 사람만 들어갈 수 있는 채널입니다."),
        banned(": 이 채널에서 금지(Ban)되어 들어갈 수 없습니다."),
        badKey(": 채널 암호가 맞지 않습니다."),
        notOperator(": 채널 관리자(@)만 할 수 있는 일입니다.");
    const Words* words = nullptr;
    switch (numeric) {
        case 401:
            words = &noSuchNick;
            break;
        case 404:
            words = &cannotSend;
            break;
        case 405:
            words = &tooManyChannels;
            break;
        case 432:
            words = &badNick;
            break;
        case 433:
            words = &nickInUse;
            break;
        case 471:
            words = &full;
            break;
        case 473:
            words = &inviteOnly;
            break;
        case 474:
            words = &banned;
            break;
        case 475:
            words = &badKey;
            break;
        case 482:
            words = &notOperator;
            break;
        default:
            return {};
    }
    return line({kEventColour, "*** ", subject, *words, kLineEnd});
}

std::string ownAway() {
    static const Words text("*** 자리비움 상태가 되었습니다. (돌아오려면 /away) ***");
    return line({kEventColour, text, kLineEnd});
}

std::string ownBack() {
    static const Words text("*** 자리비움이 해제되었습니다. ***");
    return line({kEventColour, text, kLineEnd});
}

std::string awayReply(std::string_view nick, std::string_view message) {
    static const Words middle(" 님은 자리를 비웠습니다: ");
    return line({kEventColour, "*** ", nick, middle, message, kLineEnd});
}

std::string ignoredTalk(std::string_view nick) {
    static const Words before("*** 무시 목록에 있는 "),
        after(" 님의 메시지를 받지 않았습니다. (이 알림은 1분에 한 번만 나옵니다)");
    return line({kEventColour, before, nick, after, kLineEnd});
}

namespace {
// The lines of a WHOIS block after its head are indented under it.
constexpr std::string_view kWhoisIndent = "    ";
}  // namespace

std::string whoisHead(std::string_view nick) {
    static const Words after(" 님의 정보 (WHOIS) ***");
    return line({kEventColour, "*** ", nick, after, kLineEnd});
}

std::string whoisUser(std::string_view user, std::string_view host, std::string_view realName) {
    static const Words address("주소: "), name("   실제이름: ");
    return line({kEventColour, kWhoisIndent, address, user, "@", host, name, realName, kLineEnd});
}

std::string whoisServer(std::string_view server, std::string_view info) {
    static const Words label("서버: ");
    if (info.empty()) return line({kEventColour, kWhoisIndent, label, server, kLineEnd});
    return line({kEventColour, kWhoisIndent, label, server, " (", info, ")", kLineEnd});
}

std::string whoisOperator(std::string_view words) {
    static const Words text("IRC 운영자입니다");
    return line({kEventColour, kWhoisIndent, text, " (", words, ")", kLineEnd});
}

std::string whoisIdle(std::string_view idleText, std::string_view signOnText) {
    static const Words idle("유휴 시간: "), signOn("   접속 시각: ");
    if (signOnText.empty()) return line({kEventColour, kWhoisIndent, idle, idleText, kLineEnd});
    return line({kEventColour, kWhoisIndent, idle, idleText, signOn, signOnText, kLineEnd});
}

std::string whoisChannels(std::string_view channels) {
    static const Words label("채널: ");
    return line({kEventColour, kWhoisIndent, label, channels, kLineEnd});
}

std::string whoisAccount(std::string_view account) {
    static const Words label("계정: ");
    return line({kEventColour, kWhoisIndent, label, account, kLineEnd});
}

std::string whoisActually(std::string_view address) {
    static const Words label("실제 주소: ");
    return line({kEventColour, kWhoisIndent, label, address, kLineEnd});
}

std::string whoisSecure() {
    static const Words text("보안 연결(TLS)로 접속 중입니다");
    return line({kEventColour, kWhoisIndent, text, kLineEnd});
}

std::string whoisAway(std::string_view message) {
    static const Words label("자리비움: ");
    return line({kEventColour, kWhoisIndent, label, message, kLineEnd});
}

std::string typedError(std::string_view readable) {
    return line({kEventColour, "*** ", readable, kLineEnd});
}

}  // namespace quib::eventText
