#pragma once
// Numbers read from the leading digits of received or stored text, the way atoi reads them,
// but with a stated rule for the huge numbers a server or a peer may send.
#include <cstdint>
#include <string_view>

namespace quib {

// Leading whitespace, an optional sign and the decimal digits that follow; 0 when there are
// none.  Saturates at INT64_MAX (or -INT64_MAX) instead of overflowing.
int64_t leadingNumber(std::string_view text);

// The leading decimal digits read as an unsigned 32-bit number, wrapping modulo 2^32 the way
// the sender's unsigned field did (DCC addresses); 0 when there are none.
uint32_t leadingNumberWrapped32(std::string_view text);

}  // namespace quib
