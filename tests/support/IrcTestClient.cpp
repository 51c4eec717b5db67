/*
 * Drives a raw IRC connection over a PosixStream. Registration sends NICK and USER, then waits for
 * the welcome numeric with the same waitForLine that tests use afterwards.
 */
#include "IrcTestClient.h"

namespace quib::test {

bool IrcTestClient::connectAndRegister(uint16_t port, const std::string& nick, int timeoutMs) {
    if (!stream_.connectTo(port)) return false;
    if (!sendLine("NICK " + nick) || !sendLine("USER " + nick + " 0 * :Quib test peer"))
        return false;
    return waitForLine(" 001 ", timeoutMs).has_value();
}

bool IrcTestClient::sendLine(std::string_view line) {
    std::string out(line);
    out += "\r\n";
    return stream_.send(out);
}

std::optional<std::string> IrcTestClient::waitForLine(std::string_view text, int timeoutMs) {
    std::optional<std::string> found;
    stream_.waitUntil(
        [&] {
            while (auto line = stream_.takeLine("")) {
                // A PING is answered first, matching or not, keeping the text after the word, so
                // "PING :x" gets "PONG :x". Lines that do not match are consumed and lost.
                if (line->rfind("PING ", 0) == 0) stream_.send("PONG" + line->substr(4));
                if (line->find(text) != std::string::npos) {
                    found = std::move(line);
                    // The loop stops at the first match, leaving later lines in the stream for the
                    // next call.
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace quib::test
