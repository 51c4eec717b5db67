/*
 * Calls write(2) until all bytes are out, retrying after a signal and stopping at the first
 * failure.
 */
#include "core/platform/DescriptorWrite.h"

#include <unistd.h>
#include <cerrno>

namespace quib {

int writeAll(int descriptor, const char* data, int64_t length, int64_t* written) {
    int64_t done = 0;
    int error = 0;
    while (done < length) {
        const ssize_t n = ::write(descriptor, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write returning zero would otherwise repeat without progress, so it counts as EIO;
            // `done` still holds the bytes already written.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (written) *written = done;
    return error;
}

}  // namespace quib
