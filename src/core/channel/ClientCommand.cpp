#include "core/channel/ClientCommand.h"

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The word at the start and what follows the one space after it.
std::string_view firstWord(std::string_view text, std::string_view& rest) {
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        rest = {};
        return text;
    }
    rest = text.substr(space + 1);
    return text.substr(0, space);
}

}  // namespace

ClientCommand ClientCommand::parse(std::string_view line) {
    ClientCommand command;
    std::string_view rest;
    const std::string_view word = firstWord(line, rest);
    auto is = [word](std::string_view name) { return cp949::equalsIgnoringCase(word, name); };
    auto usage = [&command](const char* what) {
        command.kind = Kind::Usage;
        command.text = what;
        return command;
    };

    if (is("me")) {
        if (rest.empty()) return usage("/me");
        command.kind = Kind::Me;
        command.text = rest;
    } else if (is("msg")) {
        std::string_view text;
        const std::string_view target = firstWord(rest, text);
        if (target.empty() || text.empty()) return usage("/msg");
        command.kind = Kind::Msg;
        command.target = target;
        command.text = text;
    } else if (is("query")) {
        std::string_view ignored;
        const std::string_view target = firstWord(rest, ignored);
        if (target.empty()) return usage("/query");
        command.kind = Kind::Query;
        command.target = target;
    } else if (is("dcc")) {
        std::string_view afterKind;
        const std::string_view kind = firstWord(rest, afterKind);
        std::string_view file;
        const std::string_view target = firstWord(afterKind, file);
        const bool chat = cp949::equalsIgnoringCase(kind, "chat");
        const bool send = cp949::equalsIgnoringCase(kind, "send");
        if ((!chat && !send) || target.empty()) return usage("/dcc");
        command.kind = chat ? Kind::DccChat : Kind::DccSend;
        command.target = target;
        // A name with spaces may come in quotes, as file managers paste it.
        if (send && file.size() >= 2 && file.front() == '"' && file.back() == '"')
            file = file.substr(1, file.size() - 2);
        if (send) command.text = file;
    } else if (is("whois") || is("unignore") || is("ignore")) {
        std::string_view ignored;
        const std::string_view target = firstWord(rest, ignored);
        const bool ignore = is("ignore");
        if (target.empty() && !ignore) return usage(is("whois") ? "/whois" : "/unignore");
        command.kind = ignore ? Kind::Ignore : is("whois") ? Kind::Whois : Kind::Unignore;
        command.target = target;
    } else if (is("away")) {
        command.kind = Kind::Away;
        command.text = rest;
    } else if (is("clear")) {
        command.kind = Kind::Clear;
    } else {
        command.text = line;
    }
    return command;
}

}  // namespace quib
