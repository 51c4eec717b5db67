#pragma once
// One thing that happened in a conversation, as the server told it: who, to whom, what kind and
// with which words, before anything is formatted for a pane.  The handlers make one per event;
// the conversation stores its display line and tells its observer both, so that mentions,
// notifications, unread counts and the chat log read the fields instead of parsing display
// bytes back.
//
// Every text is a view of bytes as received (attribute codes kept, no CR LF) into the parsed
// line or the handler's buffers: a message lives for the call that hands it on, and whoever
// keeps something copies it.
#include <cstdint>
#include <string_view>

namespace quib {

enum class MessageKind : uint8_t {
    // What people say.
    Message,  // PRIVMSG
    Action,   // CTCP ACTION: "* nick text"
    Notice,   // NOTICE from a user
    // Who is where and what they changed.
    Join,
    Part,   // text: the reason, when `hasReason`
    Quit,   // text: the quit message (may be empty)
    Kick,   // subject: the nick kicked; text: the reason, when `hasReason`
    Nick,   // subject: the new nick
    Mode,   // text: the change as the server sent it ("+o bob")
    Topic,  // text: the new topic
    Away,   // text: the away message (may be empty)
    Back,
    // The program's own words (refusals, WHOIS blocks, notes): only the display line says them.
    Note,
};

struct ChatMessage {
    MessageKind kind = MessageKind::Note;
    std::string_view nick;  // the sender: who spoke, joined, kicked, changed nick
    std::string_view user;
    std::string_view host;
    std::string_view target;   // the channel or the nick it went to
    std::string_view text;     // see MessageKind
    std::string_view subject;  // see MessageKind
    std::string_view tags;     // the line's raw message tags (msgid, time, batch)
    bool hasReason = false;    // a part or kick that gave a reason (it may be empty)
    bool toChannel = false;    // the target is a channel (else a nick: ours, or a peer's)
    // The user's own: said by us, our join or nick change, or we were the one kicked.
    bool own = false;
    bool mention = false;   // someone else's talk that names us or a highlight word
    bool replayed = false;  // history played back (a bouncer's buffer, chathistory)
    bool utf8 = false;      // the texts are UTF-8 (the server's encoding), else CP949

    // What people say, as opposed to events and notes.
    bool isTalk() const {
        return kind == MessageKind::Message || kind == MessageKind::Action ||
               kind == MessageKind::Notice;
    }
    // Someone else's talk: what makes a window unread and may go to the desktop.
    bool isOthersTalk() const { return isTalk() && !own; }
};

}  // namespace quib
