#pragma once
// What the benchmarks that measure from outside share: a scripted server on 127.0.0.1 that
// registers a client, makes it join one channel, waits until the channel window asks for the
// modes, then sends its payload and a PING and times the PONG; the floor (a client that does
// nothing but register, answer the join and answer PING, reading as much at a time as the
// program does); and runs of fresh processes, interleaved with floor runs, summed up as
// median and spread.
#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quib::bench {

using Clock = std::chrono::steady_clock;

inline bool sendAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads until the received bytes hold `text`; false on close, error or the socket's timeout.
inline bool readUntil(int fd, std::string& received, std::string_view text) {
    char buffer[4096];
    while (received.find(text) == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        received.append(buffer, size_t(n));
    }
    return true;
}

// The same over TLS.
inline bool sendAll(SSL* ssl, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const int n = SSL_write(ssl, bytes.data() + done, int(bytes.size() - done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

inline bool readUntil(SSL* ssl, std::string& received, std::string_view text) {
    char buffer[4096];
    while (received.find(text) == std::string::npos) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return false;
        received.append(buffer, size_t(n));
    }
    return true;
}

// A server context with the certificate and key of one PEM pair, or null.
inline SSL_CTX* serverContext(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx && SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1)
        return ctx;
    if (ctx) SSL_CTX_free(ctx);
    return nullptr;
}

// The bytes a server sends after the join live in a file, made once by the parent process and
// sent with sendfile: the process of the program under measurement never holds them, so its
// peak memory is the program's own, and the server sends as fast as the kernel takes them.
class PayloadFile {
public:
    // `make` hands the bytes to its `write` piece by piece.
    explicit PayloadFile(const std::function<void(const std::function<void(std::string_view)>&)>& make) {
        char name[] = "/tmp/quib-bench-payload-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) return;
        path_ = name;
        make([&](std::string_view bytes) {
            if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()))
                size_ += bytes.size();
        });
        ::close(fd);
    }
    ~PayloadFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PayloadFile(const PayloadFile&) = delete;
    PayloadFile& operator=(const PayloadFile&) = delete;
    const std::string& path() const { return path_; }
    size_t size() const { return size_; }

private:
    std::string path_;
    size_t size_ = 0;
};

// Sends the whole file; false when the client is gone or the file cannot be read.
inline bool sendFile(int fd, const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    off_t offset = 0;
    struct stat info {};
    bool ok = ::fstat(file, &info) == 0;
    while (ok && offset < info.st_size) {
        const ssize_t n = ::sendfile(fd, file, &offset, size_t(info.st_size - offset));
        ok = n > 0;
    }
    ::close(file);
    return ok;
}

// The file through TLS, in pieces of 64 KB (the server thread never holds the whole payload).
inline bool sendFileTls(SSL* ssl, const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    std::vector<char> piece(64 * 1024);
    bool ok = true;
    for (ssize_t n; ok && (n = ::read(file, piece.data(), piece.size())) > 0;)
        ok = sendAll(ssl, std::string_view(piece.data(), size_t(n)));
    ::close(file);
    return ok;
}

// With QUIB_PERF_CONTROL naming the control fifo of a profiler started with its events off
// (`perf record --control=fifo:PATH -D -1 ...`), the profile covers the measured stretch only.
inline void profilerControl(const char* command) {
    const char* path = std::getenv("QUIB_PERF_CONTROL");
    if (!path) return;
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t written = ::write(fd, command, std::strlen(command));
    ::close(fd);
}

// A listening socket on 127.0.0.1 and a port of the kernel's choice.
struct Listener {
    int fd = -1;
    uint16_t port = 0;

    bool open() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::listen(fd, 1) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            return false;
        port = ntohs(sa.sin_port);
        return true;
    }
    // Wakes an accept() that waits for a client that will never come.
    void shutdown() const {
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
};

// The server side of one run; `run` blocks, so it goes on a thread of its own.  The payload is
// written in one go: the kernel hands it to the client in reads of the size the client asks for.
struct FeedServer {
    std::string nick = "bench";
    std::string channel = "#bench";
    std::string payloadPath;  // a PayloadFile's
    SSL_CTX* tls = nullptr;   // set: the client speaks TLS (the context stays the caller's)
    Listener listener;
    int connectionFd = -1;  // kept open until the client has been inspected
    std::atomic<bool> ok{false};
    Clock::time_point firstByte, pongRead;
    // Processor time of the whole process (the client's threads; this thread mostly sleeps in
    // send and recv) over the same stretch: the figure a loaded machine disturbs least.
    double cpuAtFirstByte = 0, cpuAtPong = 0;
    std::string failure;

    static double processCpuSeconds() {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    double cpuSeconds() const { return cpuAtPong - cpuAtFirstByte; }

    ~FeedServer() {
        if (connectionFd >= 0) ::close(connectionFd);
    }

    double seconds() const { return std::chrono::duration<double>(pongRead - firstByte).count(); }

    void run() {
        const int fd = connectionFd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            failure = "accept failed";
            return;
        }
        // A client that stops answering ends the run instead of hanging it.
        timeval limit{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* ssl = nullptr;
        if (tls) {
            ssl = SSL_new(tls);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                failure = "TLS handshake failed";
                SSL_free(ssl);
                return;
            }
        }
        auto send = [&](std::string_view bytes) {
            return ssl ? sendAll(ssl, bytes) : sendAll(fd, bytes);
        };
        auto readFor = [&](std::string& got, std::string_view text) {
            return ssl ? readUntil(ssl, got, text) : readUntil(fd, got, text);
        };
        std::string received;
        const std::string welcome = ":srv.local 001 " + nick + " :Welcome\r\n:" + nick +
                                    "!u@127.0.0.1 JOIN :" + channel + "\r\n";
        // The channel window asks for the modes once it is open and shown.
        if (!readFor(received, "USER ") || !send(welcome) ||
            !readFor(received, "MODE " + channel + "\r\n")) {
            failure = "registration or join did not complete";
            if (ssl) SSL_free(ssl);
            return;
        }
        profilerControl("enable\n");
        firstByte = Clock::now();
        cpuAtFirstByte = processCpuSeconds();
        if (!(ssl ? sendFileTls(ssl, payloadPath) : sendFile(fd, payloadPath)) ||
            !send("PING :feed-end\r\n") || !readFor(received, "PONG :feed-end\r\n"))
            failure = "no PONG after the payload";
        else
            ok = true;
        pongRead = Clock::now();
        cpuAtPong = processCpuSeconds();
        profilerControl("disable\n");
        if (ssl) SSL_free(ssl);
    }
};

// The floor: the least a client must do for the same run.  It registers, answers the join with
// the MODE request the server waits for, reads in chunks of `chunk` bytes, cuts lines and
// answers PING.  Returns the seconds from the first payload byte to the PONG, or -1.
inline double floorSeconds(const std::string& payloadPath, const std::string& channel,
                           size_t chunk = 8192) {
    FeedServer server;
    server.channel = channel;
    server.payloadPath = payloadPath;
    if (!server.listener.open()) return -1;
    std::thread serverThread([&] { server.run(); });
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(server.listener.port);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                     sendAll(fd, "NICK bench\r\nUSER bench 0 * :bench\r\n");
    std::vector<char> buffer(chunk);
    std::string pending;
    const std::string joinTail = " JOIN :" + channel;
    bool done = false;
    while (connected && !done) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        pending.append(buffer.data(), size_t(n));
        size_t start = 0;
        for (size_t end; (end = pending.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string_view line(pending.data() + start, end - start);
            if (line.substr(0, 5) == "PING ") {
                sendAll(fd, "PONG " + std::string(line.substr(5)) + "\r\n");
                done = line == "PING :feed-end";
            } else if (line.find(joinTail) != std::string_view::npos) {
                sendAll(fd, "MODE " + channel + "\r\n");
            }
        }
        pending.erase(0, start);
    }
    serverThread.join();
    ::close(fd);
    return server.ok ? server.seconds() : -1;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// One run of this program in a fresh process (`argv0 --once PAYLOAD`, plus `extra`): its output is
// copied through when `echo` is set, and its "RESULT <seconds> <peak KiB> <cpu seconds>" line
// read.  False when the run failed.
inline bool runOnce(const char* argv0, const std::string& payloadPath, const std::string& extra,
                    bool echo, double& seconds,
                    double& peakKiB, double& cpuSeconds, double* stallMs = nullptr) {
    const std::string command =
        std::string("'") + argv0 + "' --once '" + payloadPath + "' " + extra;
    FILE* child = ::popen(command.c_str(), "r");
    if (!child) return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, child)) {
        double stall = 0;
        if (std::sscanf(line, "RESULT %lf %lf %lf", &seconds, &peakKiB, &cpuSeconds) == 3)
            found = true;
        else if (stallMs && std::sscanf(line, "STALL %lf", &stall) == 1)
            *stallMs = stall;
        else if (echo)
            std::fputs(line, stdout);
    }
    return ::pclose(child) == 0 && found;
}

// The longest waits of the window thread over the runs, beside their budget: a frame.
constexpr double kStallBudgetMs = 17;
inline void printStalls(const std::vector<double>& stalls) {
    const Spread s = spreadOf(stalls);
    std::printf("  longest stall of the window thread: median %.1f ms (min %.1f, max %.1f)   "
                "budget %.0f ms: %s\n",
                s.median, s.min, s.max, kStallBudgetMs, s.max <= kStallBudgetMs ? "met" : "MISSED");
}

// `runs` fresh-process runs of the program interleaved with as many floor runs; prints both
// lines and returns false when a program run failed.
inline bool compareWithFloor(const char* argv0, const std::string& extra,
                             const PayloadFile& payload, const std::string& channel, int runs,
                             double budgetSeconds) {
    std::vector<double> program, peaks, cpu, floor, stalls;
    for (int run = 0; run < runs; ++run) {
        double seconds = 0, peakKiB = 0, cpuSeconds = 0, stallMs = 0;
        if (!runOnce(argv0, payload.path(), extra, run == 0, seconds, peakKiB, cpuSeconds,
                     &stallMs)) {
            std::printf("run %d of the program FAILED\n", run + 1);
            return false;
        }
        program.push_back(seconds);
        peaks.push_back(peakKiB / 1024.0);
        cpu.push_back(cpuSeconds);
        stalls.push_back(stallMs);
        floor.push_back(floorSeconds(payload.path(), channel));
    }
    const Spread p = spreadOf(program), m = spreadOf(peaks), c = spreadOf(cpu),
                 f = spreadOf(floor);
    printStalls(stalls);
    std::printf("  program  median %.4f s  (min %.4f, max %.4f; %d runs)   budget %.3f s: %s\n",
                p.median, p.min, p.max, runs, budgetSeconds,
                p.median <= budgetSeconds ? "met" : "MISSED");
    std::printf("  program processor time median %.4f s (min %.4f, max %.4f)\n", c.median, c.min,
                c.max);
    std::printf("  floor    median %.4f s  (min %.4f, max %.4f)   program / floor %.1f\n",
                f.median, f.min, f.max, f.median > 0 ? p.median / f.median : 0.0);
    std::printf("  peak memory median %.1f MiB (min %.1f, max %.1f)\n", m.median, m.min, m.max);
    return true;
}

}  // namespace quib::bench
