#pragma once
// What the user reads when a socket call fails: a short Korean reason and, in parentheses, the
// system's own words for the error ("연결이 거부되었습니다 (Connection refused)").  The sockets
// report Windows socket numbers; those stay inside the program and are never shown.
#include <string>

namespace quib {

// CP949 bytes.
std::string socketErrorText(int wsaError);

}  // namespace quib
