/*
 * Keeps DCCSock records as unique_ptrs in a list, so a record stays at one address from add until
 * remove or clear, and the raw pointers the lookups return stay usable until then. Every lookup
 * walks from the oldest record, so the oldest match wins when ids or ports repeat. The serial
 * counter is never reset, not even by clear.
 */
#include "core/dcc/DccConnectionList.h"

#include <algorithm>

#include "core/platform/Number.h"

namespace quib {

DCCSock& DccConnectionList::add(int32_t id) {
    auto record = std::make_unique<DCCSock>();
    record->id = id;
    // The counter is incremented before use, so serials start at 1 and 0 is never a record's
    // serial.
    record->serial = ++lastSerial_;
    records_.push_back(std::move(record));
    return *records_.back();
}

DCCSock* DccConnectionList::findById(int32_t id) const {
    // Ids can repeat across server sockets; the oldest record with the id is returned.
    for (const auto& r : records_)
        if (r->id == id) return r.get();
    return nullptr;
}

DCCSock* DccConnectionList::findAwaitingAccept(std::string_view portText,
                                               std::string_view positionText) const {
    // A negative reading counts as position 0.
    return findAwaitingAccept(portText, uint64_t(std::max<int64_t>(0, leadingNumber(positionText))));
}

DCCSock* DccConnectionList::findAwaitingAccept(std::string_view portText, uint64_t position) const {
    // The port is compared as text, so "5000" and "05000" do not match.
    for (const auto& r : records_)
        if (r->awaitingAccept && r->peerPort == portText && r->resumePosition == position)
            return r.get();
    return nullptr;
}

std::vector<DCCSock*> DccConnectionList::matching(
    const std::function<bool(const DCCSock&)>& matches) const {
    std::vector<DCCSock*> found;
    for (const auto& r : records_)
        if (matches(*r)) found.push_back(r.get());
    return found;
}

bool DccConnectionList::remove(DCCSock* record) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [record](const auto& r) { return r.get() == record; });
    // A null or unknown pointer changes nothing and gives false.
    if (record == nullptr || it == records_.end()) return false;
    // Erasing destroys the record, so every pointer to it ends here.
    records_.erase(it);
    return true;
}

void DccConnectionList::clear() {
    records_.clear();
}

}  // namespace quib
