#pragma once
// What the download prompt shows about an offered file (CP949 bytes).
#include <QDateTime>
#include <cstdint>
#include <string>

#include "core/dcc/ReceivePolicy.h"

namespace quib {

struct DownloadOffer {
    std::string peerNick;
    std::string peerAddress;  // dotted
    bool passive = false;     // the peer connects to us: its address is only a placeholder
    std::string fileName;     // as it will be stored in the download folder
    uint64_t size = 0;        // announced
    std::string downloadDir;  // the download folder, where a save chooser starts
    bool exists = false;      // a file of that name is already in the download folder
    uint64_t existingSize = 0;
    QDateTime existingTime;  // its last modification
    // The Resume setting: which of 이어받기 and 덮어쓰기 the prompt offers first.
    ExistingFile existingFile = ExistingFile::Ask;
};

}  // namespace quib
