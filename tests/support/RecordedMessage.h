#pragma once
// A message as a test keeps it: the views of a ChatMessage copied, so that it outlives the call
// that told it, and comparable field by field.
#include <ostream>
#include <string>

#include "core/irc/ChatMessage.h"

namespace quib::test {

struct RecordedMessage {
    MessageKind kind = MessageKind::Note;
    std::string nick;
    std::string target;
    std::string text;
    std::string subject;
    bool own = false;
    bool mention = false;
    bool hasReason = false;

    static RecordedMessage of(const ChatMessage& m) {
        return {m.kind,          std::string(m.nick), std::string(m.target),
                std::string(m.text), std::string(m.subject), m.own, m.mention, m.hasReason};
    }
    bool operator==(const RecordedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedMessage& m) {
    return out << "{kind " << int(m.kind) << ", nick '" << m.nick << "', target '" << m.target
               << "', text '" << m.text << "', subject '" << m.subject << "', own " << m.own
               << ", mention " << m.mention << ", reason " << m.hasReason << "}";
}

}  // namespace quib::test
