#include "core/session/ConnectionStatusText.h"

#include "core/platform/Cp949.h"

namespace quib {

std::string nickStatusText(std::string_view ownNick) {
    if (ownNick.empty()) return cp949::fromUtf8("닉네임: 없음");
    return cp949::fromUtf8("닉네임: ") + std::string(ownNick);
}

std::string connectionStatusText(ConnectionState state, std::string_view server,
                                 std::string_view port, int secondsLeft, bool registered,
                                 bool away) {
    std::string where(server);
    // An IPv6 address keeps its colons apart from the port's.
    if (!port.empty() && where.find(':') != std::string::npos && where.front() != '[')
        where = "[" + where + "]";
    if (!port.empty()) where.append(":").append(port);
    switch (state) {
        case ConnectionState::Idle:
            return cp949::fromUtf8("서버: 접속 안 됨");
        case ConnectionState::LookingUp:
            return where + cp949::fromUtf8(" 주소 찾는 중");
        case ConnectionState::Connecting:
            return where + cp949::fromUtf8(" 접속중");
        case ConnectionState::Connected:
            // The socket is open, but only the server's welcome makes it a connection the
            // user can talk on.
            if (registered && away) return where + cp949::fromUtf8(" 접속됨 자리비움");
            return where + cp949::fromUtf8(registered ? " 접속됨" : " 등록중");
        case ConnectionState::ReconnectWait:
            return where + cp949::fromUtf8(" 재접속 대기 ") + std::to_string(secondsLeft) +
                   cp949::fromUtf8("초");
    }
    return {};
}

}  // namespace quib
