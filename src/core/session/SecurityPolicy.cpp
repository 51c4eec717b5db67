#include "core/session/SecurityPolicy.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/platform/Number.h"
#include "core/session/TlsTrust.h"

namespace quib {

SecurityPolicy::SecurityPolicy() = default;
SecurityPolicy::~SecurityPolicy() = default;

void SecurityPolicy::setSecurity(bool useTls, std::string certFile) {
    useTls_ = useTls;
    certFile_ = std::move(certFile);
}

void SecurityPolicy::useTrustFile(const QString& certsIniPath) {
    trust_ = std::make_unique<TlsTrust>(certsIniPath);
}

void SecurityPolicy::setCertificatePrompter(CertificatePrompter* prompter) {
    if (trust_) trust_->setPrompter(prompter);
}

int64_t SecurityPolicy::wallNow() const {
    return wallClock_ ? wallClock_() : QDateTime::currentSecsSinceEpoch();
}

SecurityPolicy::Attempt SecurityPolicy::nextAttempt(const std::string& host,
                                                    const std::string& port) {
    // A plain server that asked for TLS, or a policy still in force for the host: TLS.
    Attempt attempt{useTls_, uint16_t(leadingNumber(port)), Reason::Chosen};
    const std::optional<TlsTrust::StsPolicy> policy =
        trust_ ? trust_->stsPolicy(host, wallNow()) : std::nullopt;
    if (upgradePort_ != 0)
        attempt = {true, std::exchange(upgradePort_, 0), Reason::Upgrade};
    else if (!attempt.secure && policy)
        attempt = {true, policy->port, Reason::KeptPolicy};
    return attempt;
}

void SecurityPolicy::keepStsPolicy(const std::string& host, uint16_t port,
                                   int64_t durationSeconds) {
    if (!trust_) return;
    trust_->storeStsPolicy(host, port, durationSeconds, wallNow());
    stsDuration_ = std::max<int64_t>(0, durationSeconds);
    stsPort_ = port;
    stsHost_ = host;
}

void SecurityPolicy::refreshStsPolicy() {
    // The duration counts from the last time the policy was in force on a connection: a
    // session that outlasts it keeps the host off plain text all the same.
    const int64_t duration = std::exchange(stsDuration_, 0);
    if (duration > 0 && trust_) trust_->storeStsPolicy(stsHost_, stsPort_, duration, wallNow());
}

}  // namespace quib
