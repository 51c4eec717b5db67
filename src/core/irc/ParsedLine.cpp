/*
 * Parses one received line, CR LF included, into a ParsedLine whose fields are string_views into a
 * caller-given work buffer. parseLine() copies the line into `work` and strips a leading "@tags"
 * word. parseUntagged() then picks the form: a line starting with 'P' and no prefix, a user prefix
 * holding both '!' and '@', or a server prefix followed by at least three spaces. Each form caps
 * its fields to their FieldCapacity, and splitParams() fills params. The views are valid only
 * while `work` is unchanged.
 */
#include "core/irc/ParsedLine.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

// A field never holds more than its capacity minus the terminating NUL of the fixed record it
// stands for.
std::string_view capped(std::string_view field, int capacity) {
    // A capacity of 10 keeps at most 9 bytes, and a shorter field is left as it is.
    return field.substr(0, size_t(capacity - 1));
}

bool containsAll(std::string_view text, std::string_view chars) {
    for (char c : chars)
        if (text.find(c) == std::string_view::npos) return false;
    return true;
}

// The line without its CR LF, up to the first NUL, cut to the work copy's size.
std::string_view makeWorkCopy(std::string_view line, char* work) {
    // Drops the last two bytes as the line end. parseLine() has already refused lines shorter than
    // two bytes.
    size_t length = line.size() - 2;
    if (const void* nul = std::memchr(line.data(), '\0', length))
        length = size_t(static_cast<const char*>(nul) - line.data());
    // A line longer than the work copy is cut short, not refused.
    length = std::min(length, size_t(FieldCapacity::WorkCopy - 1));
    std::memcpy(work, line.data(), length);
    work[length] = '\0';
    return {work, length};
}

// Cuts `text` into parameters after the ones already in `out`.
void splitParams(std::string_view text, ParsedLine& out) {
    while (out.paramCount < ParsedLine::kMaxParams) {
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) return;
        text.remove_prefix(start);
        // A ':' parameter takes the rest of the text, spaces included.
        if (text.front() == ':') {
            out.params[out.paramCount++] = text.substr(1);
            out.hasTrailing = true;
            return;
        }
        // The last free slot takes everything that remains, spaces included.
        if (out.paramCount + 1 == ParsedLine::kMaxParams) {
            out.params[out.paramCount++] = text;
            return;
        }
        const size_t end = text.find(' ');
        out.params[out.paramCount++] = text.substr(0, end);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

void splitNoPrefix(std::string_view text, ParsedLine& out) {
    std::string_view rest;
    out.Command = capped(nextToken(text, rest), FieldCapacity::NoPrefixCommand);
    out.Rest = capped(rest, FieldCapacity::NoPrefixRest);
    out.arguments = out.Rest;
    splitParams(out.Rest, out);
}

void splitUserPrefix(std::string_view text, ParsedLine& out) {
    std::string_view rest;
    std::string_view nick = nextToken(text, rest, '!');
    // Only the nick carries the prefix's leading ':', so it is stripped here.
    if (!nick.empty() && nick.front() == ':') nick.remove_prefix(1);
    out.Nick = capped(nick, FieldCapacity::Nick);
    out.User = capped(nextToken(rest, rest, '@'), FieldCapacity::User);
    out.Host = capped(nextToken(rest, rest), FieldCapacity::Host);
    out.Command = capped(nextToken(rest, rest), FieldCapacity::UserCommand);
    out.Rest = capped(rest, FieldCapacity::UserRest);
    out.arguments = out.Rest;
    splitParams(out.Rest, out);
}

bool splitServerPrefix(std::string_view text, ParsedLine& out) {
    size_t spaces = 0;
    // A server line needs prefix, command, target and more text, which is at least three spaces.
    // ":irc 001 me :hi" has three and passes.
    for (char c : text)
        if (c == ' ' && ++spaces == 3) break;
    if (spaces < 3) return false;
    std::string_view rest;
    out.Server = capped(nextToken(text, rest), FieldCapacity::Server);
    out.Command = capped(nextToken(rest, rest), FieldCapacity::ServerCommand);
    out.Target = capped(nextToken(rest, rest), FieldCapacity::Target);
    out.Params = capped(rest, FieldCapacity::Params);
    // The target becomes params[0], ahead of the parameters split from Params.
    if (!out.Target.empty()) out.params[out.paramCount++] = out.Target;
    out.arguments = out.Params;
    splitParams(out.Params, out);
    return true;
}

bool parseUntagged(std::string_view text, ParsedLine& out) {
    if (text.empty()) return false;
    switch (text.front()) {
        // Any line starting with 'P', such as PING, takes the no-prefix form.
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
    // Checks only the prefix word, so a '!' or '@' later in the line cannot make a server line
    // look like a user line.
    if (containsAll(prefix, "!@")) {
        out.form = ParsedLine::Form::UserPrefix;
        splitUserPrefix(text, out);
        return true;
    }
    if (!splitServerPrefix(text, out)) {
        // Resets the output so a refused line leaves no half-filled fields.
        out = ParsedLine{};
        return false;
    }
    out.form = ParsedLine::Form::ServerPrefix;
    return true;
}

}  // namespace

std::string_view nextToken(std::string_view text, std::string_view& rest, char delimiter) {
    // Leading delimiters are skipped. When only delimiters remain, both the result and rest are
    // empty views at the end of the text.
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

std::string_view ParsedLine::rawFrom(size_t index) const {
    if (index >= paramCount) return {};
    const std::string_view first = params[index];
    // For a trailing parameter, this steps back over its ':' so the raw text keeps it.
    const char* begin = first.data() - (isTrailing(index) ? 1 : 0);
    // The server form's target lies before the arguments; it stands alone.
    if (begin < arguments.data() || begin > arguments.data() + arguments.size()) return first;
    return arguments.substr(size_t(begin - arguments.data()));
}

std::string_view ParsedLine::restFrom(size_t index) const {
    std::string_view raw = rawFrom(index);
    // Removes the ':' that rawFrom() kept, so ":hi there" becomes "hi there".
    if (isTrailing(index)) raw.remove_prefix(1);
    return raw;
}

bool parseLine(std::string_view line, char* work, ParsedLine& out) {
    out = ParsedLine{};
    if (line.size() <= 1) return false;
    std::string_view text = makeWorkCopy(line, work);
    std::string_view tags;
    if (!text.empty() && text.front() == '@') {
        std::string_view afterTags;
        // The tags are the word after '@'. Spaces after it are skipped, and a line holding only
        // tags is refused.
        tags = nextToken(text.substr(1), afterTags);
        text = afterTags.substr(std::min(afterTags.size(), afterTags.find_first_not_of(' ')));
        if (text.empty()) return false;
    }
    const bool taken = parseUntagged(text, out);
    // Tags are stored only on success, since a refused line leaves out reset.
    if (taken) out.Tags = tags;
    return taken;
}


}  // namespace quib
