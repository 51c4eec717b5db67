#pragma once
// The Korean explanations shown when a connect to the server fails, by Windows socket error
// number.  CP949 bytes; the texts keep their leading spaces.
#include <string>

namespace quib {

std::string connectErrorText(int wsaError);

}  // namespace quib
