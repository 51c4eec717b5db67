#pragma once
// What the download prompt shows about an offered file (CP949 bytes).
#include <QDateTime>
#include <cstdint>
#include <string>

namespace quib {

struct DownloadOffer {
    std::string peerNick;
    std::string peerAddress;  // dotted
    std::string fileName;     // as it will be stored in the download folder
    uint64_t size = 0;        // announced
    std::string downloadDir;  // the download folder, where a save chooser starts
    bool exists = false;      // a file of that name is already in the download folder
    uint64_t existingSize = 0;
    QDateTime existingTime;  // its last modification
};

}  // namespace quib
