#pragma once
// One connected TCP stream for a test's side of a conversation (a scripted server or client):
// plain POSIX calls, non-blocking reads, and waits that keep the Qt event loop running so that
// the program under test goes on while the test waits for its bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quib::test {

class PosixStream {
public:
    PosixStream() = default;
    explicit PosixStream(int connectedFd);
    ~PosixStream();
    PosixStream(PosixStream&& other) noexcept;
    PosixStream& operator=(PosixStream&& other) noexcept;
    PosixStream(const PosixStream&) = delete;
    PosixStream& operator=(const PosixStream&) = delete;

    // Connects to 127.0.0.1:port.
    bool connectTo(uint16_t port);
    bool isOpen() const { return fd_ >= 0; }

    // Writes all bytes (waiting for room while pumping events); false on error or timeout.
    bool send(std::string_view bytes, int timeoutMs = 5000);

    // Pumps events and reads until done() holds; false when the deadline passed first.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    // The next complete line (LF-terminated, line end included) after those already returned
    // that contains `text`; lines before it are passed over.
    std::optional<std::string> waitForLine(std::string_view text, int timeoutMs = 5000);
    // The next complete line, whatever it holds.
    std::optional<std::string> nextLine(int timeoutMs = 5000);
    // Until the peer has closed its side.
    bool waitForClose(int timeoutMs = 5000);

    // Everything received so far.
    const std::string& received() const { return received_; }
    bool peerClosed() const { return peerClosed_; }
    // Reads what is waiting now, without pumping events.
    void readAvailable();
    // Without waiting: the next complete line already received that contains `text`.
    std::optional<std::string> takeLine(std::string_view text);

    void close();
    // Closes with a reset (RST) instead of an orderly FIN.
    void resetConnection();
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    std::string received_;
    size_t lineCursor_ = 0;
    bool peerClosed_ = false;
};

}  // namespace quib::test
