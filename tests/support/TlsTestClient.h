#pragma once
// A second IRC client over TLS for end-to-end tests, independent of the program's own TLS code:
// `openssl s_client` carries the lines.  Registers, sends raw lines and waits for lines,
// answering the server's PINGs while it waits.  The event loop runs while it waits.
#include <QProcess>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quib::test {

class TlsTestClient {
public:
    ~TlsTestClient();
    // Connects to 127.0.0.1:port over TLS (any certificate) and registers; true once the
    // welcome (001) has arrived.
    bool connectAndRegister(uint16_t port, const std::string& nick, int timeoutMs = 15000);
    bool sendLine(std::string_view line);  // CR LF is added
    // The next line after those already returned that contains `text`.
    std::optional<std::string> waitForLine(std::string_view text, int timeoutMs = 10000);
    std::string transcript() const { return transcript_; }

private:
    std::optional<std::string> takeLine();
    QProcess process_;
    std::string buffer_;
    std::string transcript_;
};

}  // namespace quib::test
