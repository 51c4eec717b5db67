#pragma once
// How an offered file is taken: where it goes, and what happens when a file of that name is
// already there.  The caller decides (the transfer windows read it from settings.ini afresh for
// every offer); the receiver only follows it.
#include <string>

namespace quib {

class AppPaths;

// The numbers are those of Resume in [MyInfo].
enum class ExistingFile { Resume = 0, Overwrite = 1, Ask = 2 };

struct ReceivePolicy {
    std::string downloadDir;  // CP949, with its trailing separator
    // Resume also means: a missing file is simply created.  Overwrite empties any file of that
    // name.  Ask shows the download prompt, whether or not the file exists.
    ExistingFile existingFile = ExistingFile::Ask;
    // The user has not said yes to this offer yet: the prompt opens whatever existingFile says,
    // and existingFile only picks its default answer.
    bool askFirst = false;
};

// Download and Resume of [MyInfo]: the installation's download folder unless the connect
// dialog chose another; 0 resumes, 1 overwrites, anything else asks.
ReceivePolicy readReceivePolicy(const AppPaths& paths);
// The download prompt's "don't ask again": later offers take the same answer without asking.
void rememberExistingFile(const AppPaths& paths, ExistingFile answer);
// DccAutoAccept of [MyInfo]: peers' offers open at once instead of asking first (off by
// default; a number other than 0 turns it on).
bool readDccAutoAccept(const AppPaths& paths);

}  // namespace quib
