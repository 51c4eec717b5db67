#pragma once
// Message tags ("@time=...;msgid=abc :nick!u@h PRIVMSG ..."): the value of one tag with its
// escapes undone, and the time of a server-time tag.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quib::tags {

// The value of `key` in the raw tags of a line (ParsedLine::Tags), unescaped: "\:" is ';',
// "\s" a space, "\\" a backslash, "\r" and "\n" CR and LF; any other escaped character stands
// for itself and a lone backslash at the end is dropped.  "" for a tag without a value;
// nothing when the line does not carry the tag.
std::optional<std::string> value(std::string_view rawTags, std::string_view key);
std::string unescape(std::string_view raw);

// Milliseconds since the epoch of a server-time value ("2026-12-13T09:00:00.000Z", UTC, the
// fraction optional); nothing when it is not such a time.
std::optional<int64_t> parseServerTime(std::string_view text);

// The server-time of a line's tags, when it carries a valid one.
std::optional<int64_t> serverTime(std::string_view rawTags);

}  // namespace quib::tags
