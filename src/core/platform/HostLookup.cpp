/*
 * Name and address lookups on top of the system resolver, plus the dotted-IPv4 text forms.
 * Addresses leave getaddrinfo in network order and are turned into host-order numbers or 16-byte
 * IpAddress values before they are returned. Blocking lookups can be pushed onto a detached thread
 * with lookUpLater. That path sends the answer back through the Qt event queue and drops it once
 * the caller's `alive` token has expired.
 */
#include "core/platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

namespace quib {

std::string ownHostName() {
    // The buffer is zero-filled and only size minus one is offered, so the name stays
    // NUL-terminated even if gethostname truncates it.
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

std::optional<IpAddress> parseAddressLiteral(std::string_view text) {
    // A bracketed address such as "[::1]" loses its brackets and must then parse as IPv6.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return parseIPv6Address(text.substr(1, text.size() - 2));
    // Any colon means IPv6 only, so "host:80" yields nothing rather than a dotted address.
    if (text.find(':') != std::string_view::npos) return parseIPv6Address(text);
    if (const auto dotted = parseDottedAddress(std::string(text)))
        return IpAddress::fromIPv4(*dotted);
    return std::nullopt;
}

std::vector<IpAddress> resolveAllAddresses(const std::string& name) {
    std::vector<IpAddress> found;
    // An embedded NUL would cut c_str() short and look up a different name.
    if (name.empty() || name.find('\0') != std::string::npos) return found;
    // No AI_ADDRCONFIG: it counts a machine with loopback only as having no address at all,
    // and a family without a route fails at once on connect, so the next address follows.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return found;
    for (addrinfo* p = list; p; p = p->ai_next) {
        if (!p->ai_addr) continue;
        IpAddress address;
        if (p->ai_family == AF_INET) {
            address = IpAddress::fromIPv4(
                ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
        } else if (p->ai_family == AF_INET6) {
            std::array<uint8_t, 16> bytes{};
            std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(p->ai_addr)->sin6_addr,
                        16);
            address = IpAddress::fromIPv6(bytes);
        } else {
            continue;
        }
        // Duplicates are dropped and the first occurrence is kept, so the resolver's order is
        // preserved.
        if (std::find(found.begin(), found.end(), address) == found.end()) found.push_back(address);
    }
    ::freeaddrinfo(list);
    return found;
}

namespace {

// Runs `work` on a thread of its own and hands its result to `done` on the window thread.
// The answer is posted to the application, which outlives every caller.
template <typename Result>
void runOffWindowThread(std::function<Result()> work, std::weak_ptr<void> alive,
                        std::function<void(Result)> done) {
    std::thread([work = std::move(work), alive = std::move(alive),
                 done = std::move(done)]() mutable {
        // The lookup runs on the worker thread, which owns its own copies of work, alive and done.
        Result result = work();
        QCoreApplication* application = QCoreApplication::instance();
        // This check skips posting when there is no application or the caller has already gone.
        if (!application || alive.expired()) return;
        QMetaObject::invokeMethod(
            application,
            [alive = std::move(alive), done = std::move(done), result = std::move(result)] {
                // `alive` is checked again here because it can expire while the call waits in the
                // queue.
                if (!alive.expired()) done(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace

void lookUpLater(const std::string& name, AddressLookup lookup, std::weak_ptr<void> alive,
                 std::function<void(std::vector<IpAddress>)> done) {
    // An empty lookup falls back to the real resolver; `name` is copied into the lambda, so the
    // caller's string may go away.
    if (!lookup) lookup = resolveAllAddresses;
    runOffWindowThread<std::vector<IpAddress>>(
        [name, lookup = std::move(lookup)] { return lookup(name); }, std::move(alive),
        std::move(done));
}

std::optional<IpAddress> resolveHostAddress(const std::string& host) {
    // The order is: a literal address, then the first IPv4 address, and only then an IPv6-only
    // query.
    if (const auto literal = parseAddressLiteral(host)) return literal;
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
