/*
 * Wraps AddressAttempts with a name lookup and a single-shot answer timer. lookUp() runs lookup_
 * through lookUpLater, start() and failed() pass on to the attempts and then rearm the timer, and
 * connected() or clear() stop it. The timer runs only while another address follows the one under
 * way, and it calls `unanswered` when it fires.
 */
#include "core/session/ServerAddresses.h"

#include <utility>

namespace quib {

ServerAddresses::ServerAddresses(LineStore& statusLog, AddressAttempts::ConnectFn connect,
                                 std::function<void()> unanswered)
    : attempts_(statusLog, std::move(connect)) {
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(std::chrono::milliseconds(kAnswerWait));
    QObject::connect(&answerTimer_, &QTimer::timeout, std::move(unanswered));
}

void ServerAddresses::lookUp(const std::string& host,
                             std::function<void(std::vector<IpAddress>)> found) {
    // Each lookup gets a fresh token, replacing the token of any lookup still under way.
    lookupAlive_ = std::make_shared<int>(0);
    lookUpLater(host, lookup_, lookupAlive_,
                [this, found = std::move(found)](std::vector<IpAddress> addresses) {
                    lookupAlive_.reset();
                    found(std::move(addresses));
                });
}

bool ServerAddresses::start(std::vector<IpAddress> addresses, uint16_t port, bool tell) {
    if (!attempts_.start(std::move(addresses), port, tell)) return false;
    watch();
    return true;
}

bool ServerAddresses::failed(int error) {
    if (!attempts_.failed(error)) return false;
    watch();
    return true;
}

void ServerAddresses::connected() {
    answerTimer_.stop();
    attempts_.connected();
}

void ServerAddresses::clear() {
    lookupAlive_.reset();
    answerTimer_.stop();
    attempts_.clear();
}

void ServerAddresses::watch() {
    // On the last address the timer stops, leaving the wait to the system.
    if (attempts_.hasNext())
        answerTimer_.start();
    else
        answerTimer_.stop();
}

}  // namespace quib
