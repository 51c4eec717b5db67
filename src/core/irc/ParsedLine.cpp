#include "core/irc/ParsedLine.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

// A field never holds more than its capacity minus the terminating NUL of the fixed record it
// stands for.
std::string_view capped(std::string_view field, int capacity) {
    return field.substr(0, size_t(capacity - 1));
}

bool containsAll(std::string_view text, std::string_view chars) {
    for (char c : chars)
        if (text.find(c) == std::string_view::npos) return false;
    return true;
}

// The line without its CR LF, up to the first NUL, cut to the work copy's size.
std::string_view makeWorkCopy(std::string_view line, char* work) {
    size_t length = line.size() - 2;
    if (const void* nul = std::memchr(line.data(), '\0', length))
        length = size_t(static_cast<const char*>(nul) - line.data());
    length = std::min(length, size_t(FieldCapacity::WorkCopy - 1));
    std::memcpy(work, line.data(), length);
    work[length] = '\0';
    return {work, length};
}

void splitNoPrefix(std::string_view text, ParsedLine& out) {
    std::string_view rest;
    out.Command = capped(nextToken(text, rest), FieldCapacity::NoPrefixCommand);
    out.Rest = capped(rest, FieldCapacity::NoPrefixRest);
}

void splitUserPrefix(std::string_view text, ParsedLine& out) {
    std::string_view rest;
    std::string_view nick = nextToken(text, rest, '!');
    if (!nick.empty() && nick.front() == ':') nick.remove_prefix(1);
    out.Nick = capped(nick, FieldCapacity::Nick);
    out.User = capped(nextToken(rest, rest, '@'), FieldCapacity::User);
    out.Host = capped(nextToken(rest, rest), FieldCapacity::Host);
    out.Command = capped(nextToken(rest, rest), FieldCapacity::UserCommand);
    out.Rest = capped(rest, FieldCapacity::UserRest);
}

bool splitServerPrefix(std::string_view text, ParsedLine& out) {
    size_t spaces = 0;
    for (char c : text)
        if (c == ' ' && ++spaces == 3) break;
    if (spaces < 3) return false;
    std::string_view rest;
    out.Server = capped(nextToken(text, rest), FieldCapacity::Server);
    out.Command = capped(nextToken(rest, rest), FieldCapacity::ServerCommand);
    out.Target = capped(nextToken(rest, rest), FieldCapacity::Target);
    out.Params = capped(rest, FieldCapacity::Params);
    return true;
}

}  // namespace

std::string_view nextToken(std::string_view text, std::string_view& rest, char delimiter) {
    size_t start = text.find_first_not_of(delimiter);
    if (start == std::string_view::npos) {
        rest = text.substr(text.size());
        return rest;
    }
    size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
        rest = text.substr(text.size());
        return text.substr(start);
    }
    std::string_view field = text.substr(start, end - start);
    rest = text.substr(end + 1);
    return field;
}

bool parseLine(std::string_view line, char* work, ParsedLine& out) {
    out = ParsedLine{};
    if (line.size() <= 1) return false;
    std::string_view text = makeWorkCopy(line, work);

    switch (line.front()) {
        case 'P':
            out.form = ParsedLine::Form::NoPrefix;
            splitNoPrefix(text, out);
            return true;
        case ':':
            break;
        default:
            // Other unprefixed lines (a server's early NOTICE and the like) are only for the
            // status log.
            return false;
    }

    std::string_view prefix = text.substr(0, text.find(' '));
    if (containsAll(prefix, "!@")) {
        out.form = ParsedLine::Form::UserPrefix;
        splitUserPrefix(text, out);
        return true;
    }
    if (!splitServerPrefix(text, out)) {
        out = ParsedLine{};
        return false;
    }
    out.form = ParsedLine::Form::ServerPrefix;
    return true;
}

}  // namespace quib
