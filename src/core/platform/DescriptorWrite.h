#pragma once
// Writing to an open file descriptor without a file object in between.
#include <cstdint>

namespace quib {

// Writes all `length` bytes, going on after a signal.  Returns 0, or the errno of the write
// that failed (EIO for one that wrote nothing); `written` then holds the bytes that did go.
int writeAll(int descriptor, const char* data, int64_t length, int64_t* written = nullptr);

}  // namespace quib
