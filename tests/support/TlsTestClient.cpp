/*
 * Drives an openssl s_client child process as a second IRC peer. connectAndRegister starts it,
 * sends NICK and USER, and waits for 001. waitForLine runs the event loop, adding stdout both to
 * buffer_, which is cut into lines, and to transcript_, which is kept whole. Lines are used up as
 * they are scanned, so each wait starts after the last line looked at.
 */
#include "TlsTestClient.h"

#include <QTest>

namespace quib::test {

TlsTestClient::~TlsTestClient() {
    // Waits up to 5 s after the kill so the child does not outlive the test.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

bool TlsTestClient::connectAndRegister(uint16_t port, const std::string& nick, int timeoutMs) {
    // -quiet: only the server's bytes on stdout; -nocommands: a line starting with Q or R is
    // sent, not taken as a command.
    process_.start(QStringLiteral("openssl"),
                   {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-quiet",
                    "-nocommands", "-verify_quiet"});
    if (!process_.waitForStarted(5000)) return false;
    if (!sendLine("NICK " + nick) || !sendLine("USER " + nick + " 0 * :Quib TLS peer"))
        return false;
    // The spaces keep the match on the numeric field, as in ":irc.test 001 nick :Hi", not inside a
    // nick.
    return waitForLine(" 001 ", timeoutMs).has_value();
}

bool TlsTestClient::sendLine(std::string_view line) {
    std::string out(line);
    out += "\r\n";
    return process_.write(out.data(), qint64(out.size())) == qint64(out.size());
}

std::optional<std::string> TlsTestClient::takeLine() {
    const size_t end = buffer_.find('\n');
    // A partial line stays in buffer_ until its newline arrives.
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> TlsTestClient::waitForLine(std::string_view text, int timeoutMs) {
    std::optional<std::string> found;
    (void)QTest::qWaitFor(
        [&] {
            const QByteArray bytes = process_.readAllStandardOutput();
            buffer_.append(bytes.constData(), size_t(bytes.size()));
            transcript_.append(bytes.constData(), size_t(bytes.size()));
            while (auto line = takeLine()) {
                // "PING :abc" gives substr(4) " :abc", so the reply is "PONG :abc".
                if (line->rfind("PING ", 0) == 0) sendLine("PONG" + line->substr(4));
                if (line->find(text) != std::string::npos) {
                    found = std::move(line);
                    return true;
                }
            }
            // Gives up early once the process has ended; found then stays empty.
            return process_.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

}  // namespace quib::test
