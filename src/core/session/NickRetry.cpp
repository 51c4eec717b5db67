#include "core/session/NickRetry.h"

#include "core/platform/Cp949.h"

namespace quib {

NickRetry::NickRetry(std::string_view nick, std::string_view altNick)
    : nick_(nick), altNick_(altNick) {}

std::optional<std::string> NickRetry::next() {
    if (step_ == 0) {
        step_ = 1;
        // An empty alternative, or one equal to the refused nick, would only be refused again.
        if (!altNick_.empty() && altNick_ != nick_)
            return altNick_.substr(0, cp949::prefixLength(altNick_, kNickBytes));
    }
    if (step_ > 9 || nick_.empty()) return std::nullopt;
    // The digit must survive the cut, so the nick gives way on a character boundary.
    std::string tried = nick_.substr(0, cp949::prefixLength(nick_, kNickBytes - 1));
    tried += char('0' + step_++);
    return tried;
}

}  // namespace quib
