#pragma once
// A line edit that stops at the server's length for what it holds (a nick, a topic): servers
// count bytes of their own encoding, not characters, so a Korean syllable counts two (CP949)
// or three (UTF-8).
#include <functional>
#include <optional>

class QLineEdit;

namespace quib {

class IrcServer;

// From now on what the user types or pastes into the edit is kept within `limit()` bytes in the
// server's encoding (nothing: no limit), asked at every change.
void limitToServerBytes(QLineEdit* edit, const IrcServer& server,
                        std::function<std::optional<int>()> limit);

}  // namespace quib
