#pragma once
// SASL pieces without state: the PLAIN payload, the AUTHENTICATE lines that carry a payload,
// and the mechanism list of a "sasl=" capability value.
#include <string>
#include <string_view>
#include <vector>

namespace quib::sasl {

// The longest base64 text one AUTHENTICATE line carries.
inline constexpr size_t kPieceBytes = 400;

// "\0account\0password": no authorisation identity, both as UTF-8.
std::string plainPayload(std::string_view accountUtf8, std::string_view passwordUtf8);

// The lines (CR LF included) that send `payload`: its base64 in pieces of 400 bytes, and
// "AUTHENTICATE +" after a last piece of exactly 400 bytes (or for an empty payload), so the
// server knows the payload ended.
std::vector<std::string> authenticateLines(std::string_view payload);

// Whether `mechanism` is in a capability value such as "PLAIN,EXTERNAL"; an empty value (a
// server that does not list them) offers every mechanism.
bool offers(std::string_view capabilityValue, std::string_view mechanism);

}  // namespace quib::sasl
