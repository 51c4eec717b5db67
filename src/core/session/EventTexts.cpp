/*
 * Builds the display lines of chat events (talk, joins, parts, kicks, nick, mode and topic
 * changes, WHOIS blocks, refusals and notices) as byte strings ending in CRLF and fitted to one
 * line's room. Each builder passes a list of Parts to line(), which joins them, writes the whole
 * line in UTF-8 when any part reads as UTF-8, and cuts it with fitDisplayLine. The Korean words
 * are function-local static Words, converted to CP949 once, and utf8_ picks which form a line
 * takes. display() dispatches a ChatMessage by kind and copies the result into the caller's
 * LineBuffer, except channel talk, which channelMessage writes straight into that buffer.
 */
#include "core/session/EventTexts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/channel/DisplayEncoding.h"
#include "core/irc/ChatMessage.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {

// Every built line ends with these two bytes, and fitDisplayLine puts them back after any cut, so
// a line that is kept always keeps its line end.
constexpr std::string_view kLineEnd = "\r\n";

// The Korean words are written here as UTF-8 and become CP949 once; the lines of a UTF-8
// server take them as written.
struct Words {
    // The CP949 bytes are converted once, when the Words is built; the utf8 view refers to the
    // literal itself and stays valid for the whole program.
    explicit Words(const char* utf8) : bytes(cp949::fromUtf8(utf8)), utf8(utf8) {}
    std::string bytes;
    std::string_view utf8;
};

// One place of a line: received or fixed text, or our words in the line's encoding.
struct Part {
    // The views hold no copies, so every received text must outlive the line() call; temporaries
    // in a braced list do.
    Part(std::string_view text) : text(text) {}
    Part(const char* text) : text(text) {}
    Part(const std::string& text) : text(text) {}
    // Holds a pointer, not a copy; every Words passed here is a function-local static, so the
    // pointer never dangles.
    Part(const Words& words) : words(&words) {}
    // Plain text is returned as given; only our own words switch between their UTF-8 literal and
    // their CP949 bytes.
    std::string_view in(bool utf8Words) const {
        if (words == nullptr) return text;
        return utf8Words ? words->utf8 : std::string_view(words->bytes);
    }
    std::string_view text;
    const Words* words = nullptr;
};

// Text fills a place up to its first NUL, as "%s" did.
std::string_view upToNul(std::string_view text) {
    // With no NUL, find gives npos, and substr(0, npos) keeps the whole text.
    return text.substr(0, text.find('\0'));
}

// One byte short of IrcServer::kLineCapacity; every fitted line, line end included, stays within
// this many bytes.
constexpr size_t kRoom = IrcServer::kLineCapacity - 1;

// The parts joined, and fitted to a display line.  When a received part arrived in UTF-8 the
// whole line is written in UTF-8 (our Korean words included), so it is shown by the same rule
// as the status window shows the raw line; otherwise it stays CP949.
std::string line(bool utf8Words, std::initializer_list<Part> parts) {
    // Two passes are needed: whether the line is written in UTF-8 depends on all its parts, and
    // that must be known before any part is appended.
    std::string out;
    bool utf8 = false;
    size_t total = 0;
    for (const Part& part : parts) {
        const std::string_view text = part.in(utf8Words);
        total += text.size();
        // A single part that reads as UTF-8 is enough to turn the whole line to UTF-8.
        utf8 = utf8 || DisplayEncoding::showAsUtf8(text);
    }
    // The sum of the raw sizes is only a starting capacity; asUtf8 may give back a different
    // length.
    out.reserve(total);
    for (const Part& part : parts) {
        if (utf8)
            out += DisplayEncoding::asUtf8(part.in(utf8Words));
        else
            out += part.in(utf8Words);
    }
    // Cuts the line in place when it is longer than kRoom; the string is still at least that long,
    // so the line end written at the cut stays inside it.
    out.resize(eventText::fitDisplayLine(out.data(), out.size()));
    return out;
}

// Length of the longest prefix of at most `room` bytes that does not split a UTF-8 sequence.
size_t utf8PrefixLength(std::string_view text, size_t room) {
    // Worked example with room 2 and the bytes 'a', 0xEA, 0xB0, 0x80, 'b': cut starts at 2,
    // text[2] is 0xB0, a continuation byte, so it steps back to 1; text[1] is a lead byte, so 1 is
    // returned and only 'a' is kept.
    size_t cut = std::min(room, text.size());
    // When everything fits, there is no following byte to inspect, and the whole text is kept.
    if (cut == text.size()) return cut;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

size_t eventText::fitDisplayLine(char* data, size_t length) {
    // Lines that fit are not touched, and their length comes back unchanged.
    if (length <= kRoom) return length;
    // Only the first kRoom bytes are looked at; whatever follows is dropped in any case.
    const std::string_view held(data, kRoom);
    // Two bytes of the room are kept free so the line end can be written after the cut.
    const size_t utf8Kept = utf8PrefixLength(held, kRoom - kLineEnd.size());
    // The cut follows the encoding the kept bytes show: a UTF-8 boundary if they read as UTF-8,
    // otherwise a CP949 boundary from cp949::prefixLength.
    const size_t kept = DisplayEncoding::showAsUtf8(held.substr(0, utf8Kept))
                            ? utf8Kept
                            : cp949::prefixLength(held, kRoom - kLineEnd.size());
    // The line end overwrites whatever followed the cut, so a cut line still ends with CRLF. For a
    // room of R bytes this returns at most R.
    std::memcpy(data + kept, kLineEnd.data(), kLineEnd.size());
    return kept + kLineEnd.size();
}

// The colour depends only on the nick, so a person keeps the same colour in every channel and
// across sessions.
std::string_view EventTexts::nickColour(std::string_view nick) {
    // Green, red, orange, teal, magenta and grey: each reads on white and on a dark pane
    // (blue, navy, brown and purple vanish on dark; yellow, cyan and the light ones on white).
    static constexpr std::string_view kColours[] = {"\x03" "03", "\x03" "04", "\x03" "07",
                                                    "\x03" "10", "\x03" "13", "\x03" "14"};
    // ASCII case is folded before hashing, so "Alice" and "alice" get the same colour.
    uint32_t hash = 2166136261u;  // FNV-1a over the nick, ASCII letters folded
    for (char c : nick) {
        const char folded = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(folded)) * 16777619u;
    }
    // Mixed once more: the low bits alone would follow the letters' parity.
    hash ^= hash >> 16;
    hash *= 0x45d9f3bu;
    hash ^= hash >> 16;
    // The modulo spreads the hash over the six entries; the returned view refers to static storage
    // and may be kept.
    return kColours[hash % std::size(kColours)];
}

// The result is a view into buffer, or into nothing for a Note; it is valid only until the buffer
// is written again.
std::string_view EventTexts::display(const ChatMessage& message, LineBuffer& buffer) const {
    const std::string_view nick = message.nick;
    const std::string_view text = message.text;
    // Someone else's talk in a channel; our own lines and mentions keep their own look.
    const bool coloured = nickColours_ && message.toChannel && message.isOthersTalk() &&
                          !message.mention;
    // An empty colour adds no bytes to the parts below, so an uncoloured line comes out exactly as
    // the plain builders make it.
    const std::string_view colour = coloured ? nickColour(nick) : std::string_view();
    // Only a message that carries a reason passes one on; without a reason, part and kick show no
    // parentheses at all, even for an empty text.
    const std::optional<std::string_view> reason =
        message.hasReason ? std::optional(text) : std::nullopt;
    std::string shown;
    switch (message.kind) {
        case MessageKind::Message:
            // Channel talk is the most frequent line, so it is written straight into the buffer
            // and skips the intermediate std::string.
            if (message.toChannel) return channelMessage(buffer, nick, text, colour);
            shown = privateMessage(nick, text);
            break;
        case MessageKind::Action:
            // A coloured action places the nick colour after the action colour, then starts the
            // action colour again so the text after the nick goes back to it.
            shown = !message.toChannel ? privateAction(nick, text)
                    : coloured         ? line(utf8_, {kActionColour, "* ", colour, nick,
                                                      kActionColour, " ", upToNul(text), kLineEnd})
                                       : action(nick, text);
            break;
        case MessageKind::Notice:
            // The lone "\x03" ends the nick's colour before the closing dash.
            shown = !message.toChannel ? privateNotice(nick, text)
                    : coloured         ? line(utf8_, {kBold, "-", colour, nick, "\x03", "-", kBold,
                                                      " ", upToNul(text), kLineEnd})
                                       : channelNotice(nick, text);
            break;
        case MessageKind::Join:
            shown = message.own ? ownJoin(message.target) : join(nick);
            break;
        case MessageKind::Part:
            shown = part(nick, reason);
            break;
        case MessageKind::Quit:
            shown = quit(nick, text);
            break;
        case MessageKind::Kick:
            shown = message.own ? ownKick(nick, reason) : kick(nick, message.subject, reason);
            break;
        case MessageKind::Nick:
            shown = message.own ? ownNickChange(nick, message.subject)
                                : nickChange(nick, message.subject);
            break;
        case MessageKind::Mode:
            shown = modeChange(nick, text);
            break;
        case MessageKind::Topic:
            shown = topicChange(nick, text);
            break;
        case MessageKind::Away:
            shown = awayNow(nick, text);
            break;
        case MessageKind::Back:
            shown = backNow(nick);
            break;
        case MessageKind::Note:
            // Notes produce no display line, and the caller gets an empty view.
            return {};
    }
    // Every line was fitted to the buffer's room.
    const size_t length = std::min(shown.size(), buffer.size());
    // Copies at most the buffer's size, so a line longer than the buffer is cut short rather than
    // overrunning it.
    std::memcpy(buffer.data(), shown.data(), length);
    return {buffer.data(), length};
}

// The buffer must hold at least kRoom bytes: the copies below write up to that offset, and
// fitDisplayLine writes the line end before it.
std::string_view EventTexts::channelMessage(LineBuffer& buffer, std::string_view nick,
                                           std::string_view text, std::string_view colour) const {
    // Copied as far as the room goes; the whole length decides whether the line is cut.
    size_t length = 0;
    // When there is no nick colour, the colour end is left out too, so no stray control byte is
    // written.
    const std::string_view colourEnd = colour.empty() ? std::string_view() : "\x03";
    for (std::string_view part : {std::string_view(kBold), std::string_view("<"), colour, nick,
                                  colourEnd, std::string_view(">"), std::string_view(kBold),
                                  std::string_view(" "), upToNul(text), kLineEnd}) {
        // Once length passes kRoom, stored stays at kRoom and taken becomes 0, so later parts are
        // counted but never copied.
        const size_t stored = std::min(length, kRoom);
        const size_t taken = std::min(part.size(), kRoom - stored);
        if (taken > 0) std::memcpy(buffer.data() + stored, part.data(), taken);
        // The full size is added even when the part was only partly copied; a total above kRoom is
        // what tells fitDisplayLine to cut.
        length += part.size();
    }
    return {buffer.data(), eventText::fitDisplayLine(buffer.data(), length)};
}

std::string EventTexts::action(std::string_view nick, std::string_view text) const {
    // The text stops at its first NUL, as in channel talk; the private builders further down take
    // their text whole.
    return line(utf8_, {kActionColour, "* ", nick, " ", upToNul(text), kLineEnd});
}

std::string EventTexts::channelNotice(std::string_view nick, std::string_view text) const {
    return line(utf8_, {kBold, "-", nick, "-", kBold, " ", upToNul(text), kLineEnd});
}

std::string EventTexts::ownNickChange(std::string_view oldNick, std::string_view newNick) const {
    // Statics are built on first call, so each phrase is converted to CP949 once per program.
    static const Words before("*** 당신의 닉네임이 "), middle(" 에서 "),
        after(" (으)로 변경되었습니다. ***");
    return line(utf8_, {kEventColour, before, oldNick, middle, newNick, after, kLineEnd});
}

std::string EventTexts::nickChange(std::string_view oldNick, std::string_view newNick) const {
    static const Words middle(" 님이 "), after(" (으)로 닉네임을 변경하셨습니다. ***");
    return line(utf8_, {kEventColour, "*** ", oldNick, middle, newNick, after, kLineEnd});
}

std::string EventTexts::ownJoin(std::string_view channel) const {
    static const Words after(" 채널에서 대화를시작합니다. ***");
    return line(utf8_, {kEventColour, "*** ", channel, after, kLineEnd});
}

std::string EventTexts::join(std::string_view nick) const {
    static const Words after(" 님이 입장하셨습니다. ***");
    return line(utf8_, {kEventColour, "*** ", nick, after, kLineEnd});
}

// An engaged but empty reason still gives "()" in the line; only a missing reason leaves the
// parentheses out.
std::string EventTexts::part(std::string_view nick, std::optional<std::string_view> reason) const {
    static const Words after(" 님이 퇴장하셨습니다.");
    if (reason)
        return line(utf8_, {kEventColour, "*** ", nick, after, " (", *reason, ") ***", kLineEnd});
    return line(utf8_, {kEventColour, "*** ", nick, after, " ***", kLineEnd});
}

std::string EventTexts::quit(std::string_view nick, std::string_view message) const {
    static const Words after(" 님이 서버에서 접속을 끊으셨습니다.");
    // An empty quit message leaves the parentheses out; unlike part, the test is for emptiness,
    // not for presence.
    if (!message.empty())
        return line(utf8_, {kQuitColour, "*** ", nick, after, " (", message, ") ***", kLineEnd});
    return line(utf8_, {kQuitColour, "*** ", nick, after, " ***", kLineEnd});
}

std::string EventTexts::awayNow(std::string_view nick, std::string_view message) const {
    static const Words after(" 님이 자리를 비웠습니다");
    if (!message.empty())
        return line(utf8_, {kEventColour, "*** ", nick, after, " (", message, ") ***", kLineEnd});
    // Without a message the sentence is closed with a full stop before the stars.
    return line(utf8_, {kEventColour, "*** ", nick, after, ". ***", kLineEnd});
}

std::string EventTexts::backNow(std::string_view nick) const {
    static const Words after(" 님이 자리로 돌아왔습니다. ***");
    return line(utf8_, {kEventColour, "*** ", nick, after, kLineEnd});
}

std::string EventTexts::modeChange(std::string_view nick, std::string_view modes) const {
    static const Words middle(" 님이 "), after(" (을)를 설정하셨습니다. ***");
    return line(utf8_, {kEventColour, "*** ", nick, middle, modes, after, kLineEnd});
}

std::string EventTexts::topicChange(std::string_view nick, std::string_view topic) const {
    static const Words middle(" 님이 방제를 '"), after("' 로 설정하셨습니다.");
    return line(utf8_, {kEventColour, "*** ", nick, middle, topic, after, kLineEnd});
}

// whenText is used as given; this builder does no formatting of the time.
std::string EventTexts::topicSetAt(std::string_view whenText, std::string_view setter) const {
    static const Words middle("에 "), after(" 님에 의해 방제가 설정되었습니다.");
    return line(utf8_, {kEventColour, "*** ", whenText, middle, setter, after, kLineEnd});
}

std::string EventTexts::ownKick(std::string_view kicker, std::optional<std::string_view> reason) const {
    static const Words after(" 님이 당신을 강제로 퇴장시키셨습니다.");
    if (reason) return line(utf8_, {kEventColour, "*** ", kicker, after, "(", *reason, ") ***", kLineEnd});
    return line(utf8_, {kEventColour, "*** ", kicker, after, " ***", kLineEnd});
}

std::string EventTexts::kick(std::string_view kicker, std::string_view victim,
                 std::optional<std::string_view> reason) const {
    static const Words middle(" 님이 "), after(" 님을 강제로 퇴장시키셨습니다.");
    if (reason)
        return line(utf8_, {kEventColour, "*** ", kicker, middle, victim, after, "(", *reason,
                            ") ***", kLineEnd});
    return line(utf8_, {kEventColour, "*** ", kicker, middle, victim, after, " ***", kLineEnd});
}

// The closing parenthesis comes right after the reason, with no trailing stars.
std::string EventTexts::connectionLost(std::string_view reason) const {
    static const Words before("*** 서버와의 접속이 끊어졌습니다 (");
    return line(utf8_, {kQuitColour, before, reason, ")", kLineEnd});
}

// Same layout as channel talk, but built through line(), so encoding detection and fitting are
// done there.
std::string EventTexts::privateMessage(std::string_view nick, std::string_view text) const {
    return line(utf8_, {kBold, "<", nick, ">", kBold, " ", text, kLineEnd});
}

std::string EventTexts::privateAction(std::string_view nick, std::string_view text) const {
    return line(utf8_, {kActionColour, "* ", nick, " ", text, kLineEnd});
}

std::string EventTexts::privateNotice(std::string_view nick, std::string_view text) const {
    return line(utf8_, {kBold, "-", nick, "-", kBold, " ", text, kLineEnd});
}

std::string EventTexts::ctcpRequest(std::string_view nick, std::string_view request) const {
    static const Words middle(" 님의 CTCP "), after(" 요청 (응답하지 않습니다)");
    return line(utf8_, {kEventColour, "*** ", nick, middle, request, after, kLineEnd});
}

std::string EventTexts::ctcpReply(std::string_view nick, std::string_view reply) const {
    static const Words middle(" 님의 CTCP 응답: ");
    return line(utf8_, {kEventColour, "*** ", nick, middle, reply, kLineEnd});
}

std::string EventTexts::invited(std::string_view nick, std::string_view channel) const {
    static const Words middle(" 님이 "), after(" 채널로 초대하셨습니다. ***");
    return line(utf8_, {kEventColour, "*** ", nick, middle, channel, after, kLineEnd});
}

std::string EventTexts::serverNotice(std::string_view server, std::string_view text) const {
    // Server notices take no colour code and no Korean words, so only the received parts decide
    // the encoding.
    return line(utf8_, {"-", server, "- ", text, kLineEnd});
}

std::string EventTexts::windowsBounded(size_t windows, std::string_view channel) const {
    static const Words before("*** 채널 창이 "),
        middle("개에 이르러 "),
        after(" 채널부터는 새 창을 열지 않습니다. 채널 목록에는 들어 있습니다. ***");
    // The count is written in decimal, for example 30 becomes "30", between the two phrases.
    const std::string count = std::to_string(windows);
    return line(utf8_, {kEventColour, before, count, middle, channel, after, kLineEnd});
}

std::string EventTexts::privateWindowsBounded(size_t windows, std::string_view nick) const {
    static const Words before("*** 대화 창이 "),
        middle("개에 이르러 "),
        after(" 님부터 새로 오는 메시지는 새 창 없이 상태창에 보입니다. ***");
    const std::string count = std::to_string(windows);
    return line(utf8_, {kEventColour, before, count, middle, nick, after, kLineEnd});
}

std::string EventTexts::windowsHidden(size_t windows, std::string_view channel) const {
    static const Words before("*** 채널 창이 "),
        middle("개를 넘어 "),
        after(" 채널부터는 창을 띄우지 않습니다. 채널 목록에서 두 번 누르면 열립니다. ***");
    const std::string count = std::to_string(windows);
    return line(utf8_, {kEventColour, before, count, middle, channel, after, kLineEnd});
}

// Only the ten numerics listed below have a line; the Words names describe what each one refuses.
std::string EventTexts::refusal(int numeric, std::string_view subject) const {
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
    // Stays null only on the default path, which returns before the pointer is dereferenced.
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
            // Any other numeric gives an empty string, which the caller can take as "nothing to
            // show".
            return {};
    }
    // The subject comes first and each phrase begins with ": ", so no separator is added here.
    return line(utf8_, {kEventColour, "*** ", subject, *words, kLineEnd});
}

std::string EventTexts::ownAway() const {
    // A whole sentence of our own words, so in CP949 mode it is all CP949 and in UTF-8 mode all
    // UTF-8.
    static const Words text("*** 자리비움 상태가 되었습니다. (돌아오려면 /away) ***");
    return line(utf8_, {kEventColour, text, kLineEnd});
}

std::string EventTexts::ownBack() const {
    static const Words text("*** 자리비움이 해제되었습니다. ***");
    return line(utf8_, {kEventColour, text, kLineEnd});
}

std::string EventTexts::awayReply(std::string_view nick, std::string_view message) const {
    static const Words middle(" 님은 자리를 비웠습니다: ");
    return line(utf8_, {kEventColour, "*** ", nick, middle, message, kLineEnd});
}

std::string EventTexts::ignoredTalk(std::string_view nick) const {
    static const Words before("*** 무시 목록에 있는 "),
        after(" 님의 메시지를 받지 않았습니다. (이 알림은 1분에 한 번만 나옵니다)");
    // How often this line appears is left to the caller; nothing here counts or times the calls.
    return line(utf8_, {kEventColour, before, nick, after, kLineEnd});
}

namespace {
// The lines of a WHOIS block after its head are indented under it.
constexpr std::string_view kWhoisIndent = "    ";
}  // namespace

// The head line takes no indent; the WHOIS lines that follow are indented under it.
std::string EventTexts::whoisHead(std::string_view nick) const {
    static const Words after(" 님의 정보 (WHOIS) ***");
    return line(utf8_, {kEventColour, "*** ", nick, after, kLineEnd});
}

// The user and host are joined with "@" into one address, and the real name follows on the same
// line.
std::string EventTexts::whoisUser(std::string_view user, std::string_view host, std::string_view realName) const {
    static const Words address("주소: "), name("   실제이름: ");
    return line(utf8_, {kEventColour, kWhoisIndent, address, user, "@", host, name, realName, kLineEnd});
}

std::string EventTexts::whoisServer(std::string_view server, std::string_view info) const {
    static const Words label("서버: ");
    // With no server info, the parentheses are left out altogether.
    if (info.empty()) return line(utf8_, {kEventColour, kWhoisIndent, label, server, kLineEnd});
    return line(utf8_, {kEventColour, kWhoisIndent, label, server, " (", info, ")", kLineEnd});
}

std::string EventTexts::whoisOperator(std::string_view words) const {
    static const Words text("IRC 운영자입니다");
    return line(utf8_, {kEventColour, kWhoisIndent, text, " (", words, ")", kLineEnd});
}

std::string EventTexts::whoisIdle(std::string_view idleText, std::string_view signOnText) const {
    static const Words idle("유휴 시간: "), signOn("   접속 시각: ");
    // An empty sign-on text drops the second field together with its label.
    if (signOnText.empty()) return line(utf8_, {kEventColour, kWhoisIndent, idle, idleText, kLineEnd});
    return line(utf8_, {kEventColour, kWhoisIndent, idle, idleText, signOn, signOnText, kLineEnd});
}

std::string EventTexts::whoisChannels(std::string_view channels) const {
    static const Words label("채널: ");
    return line(utf8_, {kEventColour, kWhoisIndent, label, channels, kLineEnd});
}

std::string EventTexts::whoisAccount(std::string_view account) const {
    static const Words label("계정: ");
    return line(utf8_, {kEventColour, kWhoisIndent, label, account, kLineEnd});
}

std::string EventTexts::whoisActually(std::string_view address) const {
    static const Words label("실제 주소: ");
    return line(utf8_, {kEventColour, kWhoisIndent, label, address, kLineEnd});
}

std::string EventTexts::whoisSecure() const {
    static const Words text("보안 연결(TLS)로 접속 중입니다");
    return line(utf8_, {kEventColour, kWhoisIndent, text, kLineEnd});
}

std::string EventTexts::whoisAway(std::string_view message) const {
    static const Words label("자리비움: ");
    return line(utf8_, {kEventColour, kWhoisIndent, label, message, kLineEnd});
}

// The readable text is shown as it comes, with only the event colour and the stars in front.
std::string EventTexts::typedError(std::string_view readable) const {
    return line(utf8_, {kEventColour, "*** ", readable, kLineEnd});
}

}  // namespace quib
