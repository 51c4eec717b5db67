#pragma once
// Lines of the connection's life in the status window: the format is written as UTF-8 in the
// source and becomes CP949; received or typed text only ever fills its "%s" places.
#include <cstdarg>

namespace quib {

class LineStore;

void appendStatusNote(LineStore& statusLog, const char* formatUtf8, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace quib
