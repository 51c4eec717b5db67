#pragma once
// Host names and IPv4 addresses.  Addresses are 32-bit numbers in host byte order, first octet
// most significant.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/IpAddress.h"

namespace quib {

// The machine's own host name ("" when it cannot be read).
std::string ownHostName();
// First IPv4 address of a name (a blocking lookup), or nothing.
std::optional<uint32_t> resolveIPv4(const std::string& name);
// The address to reach a host at: an address in text (dotted IPv4 or IPv6), else the name's
// first IPv4 address, else its first IPv6 address (a blocking lookup); nothing when none.
std::optional<IpAddress> resolveHostAddress(const std::string& host);
// The same lookup on a thread of its own: `done` runs later on the window thread (through the
// application's event loop) with the result, unless `alive` has expired by then.
void resolveIPv4Later(const std::string& name, std::weak_ptr<void> alive,
                      std::function<void(std::optional<uint32_t>)> done);
// A dotted address "a.b.c.d" (inet_addr rules), or nothing when the text is not one.
std::optional<uint32_t> parseDottedAddress(const std::string& text);
// "a.b.c.d".
std::string formatDottedAddress(uint32_t address);

}  // namespace quib
