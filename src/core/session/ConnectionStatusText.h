#pragma once
// The two lines the main window shows above its panes: the nickname in force, and the server
// with the state of the connection ("주소 찾는 중" while its name is looked up, "접속중",
// "등록중" until the server's welcome, "접속됨", "재접속 대기 N초"; "접속됨 자리비움" while the
// server has us away).  CP949 bytes.
#include <string>
#include <string_view>

#include "core/session/MainSock.h"

namespace quib {

std::string nickStatusText(std::string_view ownNick);
std::string connectionStatusText(ConnectionState state, std::string_view server,
                                 std::string_view port, int secondsLeft, bool registered,
                                 bool away = false);

}  // namespace quib
