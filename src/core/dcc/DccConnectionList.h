#pragma once
// The registry of DCC records: found by id or by offer state, oldest first.  Outlives the
// server connection.
#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "core/dcc/DCCSock.h"

namespace quib {

class DccConnectionList {
public:
    DCCSock& add(int32_t id);  // an empty record with that id and a new serial, appended
    DCCSock* findById(int32_t id) const;
    // first awaiting accept whose peerPort equals portText and whose resumePosition equals
    // the position, or positionText read as a decimal number (leading digits, none is 0,
    // wrapping modulo 2^64 like the 64-bit position)
    DCCSock* findAwaitingAccept(std::string_view portText, uint64_t position) const;
    DCCSock* findAwaitingAccept(std::string_view portText, std::string_view positionText) const;
    // The records for which `matches` holds, oldest first.
    std::vector<DCCSock*> matching(const std::function<bool(const DCCSock&)>& matches) const;
    bool remove(DCCSock* record);
    void clear();
    bool empty() const { return records_.empty(); }

private:
    std::list<std::unique_ptr<DCCSock>> records_;
    uint64_t lastSerial_ = 0;
};

}  // namespace quib
