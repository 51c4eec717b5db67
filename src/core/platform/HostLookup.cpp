#include "core/platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <climits>
#include <cstring>
#include <thread>

namespace quib {

std::string ownHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::optional<uint32_t> resolveIPv4(const std::string& name) {
    if (name.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    std::optional<uint32_t> found;
    for (addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr) {
            found = ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    ::freeaddrinfo(list);
    return found;
}

std::optional<IpAddress> resolveHostAddress(const std::string& host) {
    if (const auto dotted = parseDottedAddress(host)) return IpAddress::fromIPv4(*dotted);
    if (const auto six = parseIPv6Address(host)) return six;
    if (const auto four = resolveIPv4(host)) return IpAddress::fromIPv4(*four);
    if (host.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    std::optional<IpAddress> found;
    for (addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family == AF_INET6 && p->ai_addr) {
            std::array<uint8_t, 16> bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(p->ai_addr)->sin6_addr,
                        16);
            found = IpAddress::fromIPv6(bytes);
            break;
        }
    }
    ::freeaddrinfo(list);
    return found;
}

void resolveIPv4Later(const std::string& name, std::weak_ptr<void> alive,
                      std::function<void(std::optional<uint32_t>)> done) {
    // A slow or dead name server must never freeze the windows: the lookup blocks a thread of
    // its own, and the answer is posted to the application, which outlives every caller.
    std::thread([name, alive = std::move(alive), done = std::move(done)]() mutable {
        const std::optional<uint32_t> address = resolveIPv4(name);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [alive = std::move(alive), done = std::move(done), address] {
                if (!alive.expired()) done(address);
            },
            Qt::QueuedConnection);
    }).detach();
}

std::optional<uint32_t> parseDottedAddress(const std::string& text) {
    // inet_aton keeps the classic inet_addr forms ("127.1", octal, hex) but, unlike inet_addr,
    // can tell 255.255.255.255 from a failure.  An embedded NUL would cut the text short.
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
    in_addr addr{};
    if (::inet_aton(text.c_str(), &addr) == 0) return std::nullopt;
    return ntohl(addr.s_addr);
}

std::string formatDottedAddress(uint32_t address) {
    return std::to_string((address >> 24) & 0xFF) + '.' + std::to_string((address >> 16) & 0xFF) +
           '.' + std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

}  // namespace quib
