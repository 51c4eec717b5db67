#pragma once
// The nicknames tried while the server refuses ours during registration (433 in use, 432
// erroneous): first the alternative nickname of the profile, then the nickname followed by a
// digit, 1 to 9.  After that nothing is left to try.
#include <optional>
#include <string>
#include <string_view>

namespace quib {

class NickRetry {
public:
    // At most this many bytes of a tried nickname (the connection keeps 63).
    static constexpr size_t kNickBytes = 63;

    NickRetry() = default;
    NickRetry(std::string_view nick, std::string_view altNick);

    // The next nickname to try, or nothing when all were refused.
    std::optional<std::string> next();

private:
    std::string nick_;
    std::string altNick_;
    int step_ = 0;  // 0: the alternative; 1..9: the digits
};

}  // namespace quib
