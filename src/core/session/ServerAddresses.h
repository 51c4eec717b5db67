#pragma once
// Where the server is reached: its name looked up on a thread of its own (a slow or dead name
// server must not freeze the windows), then its addresses tried in turn (see AddressAttempts),
// the next one after a refusal or when the one under way has not answered in time.  It holds
// no socket: the connection makes each connect and tells how it went.
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/HostLookup.h"
#include "core/platform/IpAddress.h"
#include "core/session/AddressAttempts.h"

namespace quib {

class LineStore;

class ServerAddresses {
public:
    // `unanswered`: the connect under way has not answered in time while another address is
    // left (the connection gives up on it through failed(WsaError::TimedOut)).
    ServerAddresses(LineStore& statusLog, AddressAttempts::ConnectFn connect,
                    std::function<void()> unanswered);

    // The blocking lookup run for a server's name (resolveAllAddresses unless a test wants a
    // slow one or addresses of its own).
    void setLookup(AddressLookup lookup) { lookup_ = std::move(lookup); }
    const AddressLookup& lookup() const { return lookup_; }
    // How long a connect may go unanswered before the next address is tried (3 s unless a
    // test wants another).  The last address waits for the system's own time-out.
    static constexpr std::chrono::seconds kAnswerWait{3};
    void setAnswerWait(std::chrono::milliseconds wait) { answerTimer_.setInterval(wait); }

    // Looks the name up: `found` runs later with its addresses (none when it has none), unless
    // clear() came first.
    void lookUp(const std::string& host, std::function<void(std::vector<IpAddress>)> found);
    // Tries the addresses in order (see AddressAttempts::start): true once a connect is under
    // way, false when every one failed at once (lastError() tells the last reason).
    bool start(std::vector<IpAddress> addresses, uint16_t port, bool tell);
    // The connect under way failed (or was given up): true once the next address's connect is
    // under way, false when none is left.
    bool failed(int error);
    // The connect under way succeeded.
    void connected();
    // The connect under way is no longer timed (it failed, and another way out follows).
    void stopWaiting() { answerTimer_.stop(); }
    // Nothing is looked up or tried any more; a lookup's late answer is dropped.
    void clear();

    bool active() const { return attempts_.active(); }
    int lastError() const { return attempts_.lastError(); }

private:
    // The timer runs while another address follows the one under way.
    void watch();

    AddressLookup lookup_ = resolveAllAddresses;
    std::shared_ptr<int> lookupAlive_;  // the lookup under way; dropped, its answer is ignored
    AddressAttempts attempts_;
    QTimer answerTimer_;  // gives up an unanswered connect while another address is left
};

}  // namespace quib
