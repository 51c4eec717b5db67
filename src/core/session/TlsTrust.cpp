#include "core/session/TlsTrust.h"

#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/Number.h"

namespace quib {

namespace {
constexpr std::string_view kPins = "Pins";
constexpr std::string_view kSts = "STS";
}  // namespace

TlsTrust::TlsTrust(QString certsIniPath) : path_(std::move(certsIniPath)) {}

std::string TlsTrust::hostPort(const std::string& host, uint16_t port) {
    // An IPv6 address keeps its colons apart from the port's.
    if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

std::string TlsTrust::pinnedFingerprint(const std::string& host, uint16_t port) const {
    return IniFile(path_).readString(kPins, hostPort(host, port), "");
}

bool TlsTrust::pin(const std::string& host, uint16_t port, const QString& fingerprint) {
    return IniFile(path_).writeString(kPins, hostPort(host, port), fingerprint.toStdString());
}

void TlsTrust::check(const std::string& host, uint16_t port, const TlsPeerCertificate& certificate,
                     std::function<void(Decision)> decided) {
    const std::string place = hostPort(host, port);
    const std::string fingerprint = certificate.sha256.toStdString();
    const std::string pinned = pinnedFingerprint(host, port);
    if (certificate.verified() || (!fingerprint.empty() && pinned == fingerprint) ||
        acceptedOnce_.count(place + " " + fingerprint)) {
        decided(Decision::Accept);
        return;
    }
    if (!prompter_) {
        decided(Decision::Refuse);
        return;
    }
    CertificateQuestion question;
    question.hostPort = cp949::toUnicode(place);
    question.certificate = certificate;
    question.changed = !pinned.empty();
    question.pinnedFingerprint = QString::fromStdString(pinned);
    // A newer question replaces an older one; the older answer, should it still come, is void.
    const int serial = ++*question_;
    std::weak_ptr<int> current = question_;
    asking_ = true;
    prompter_->askTrust(question, [this, current, serial, host, port, place, fingerprint,
                                   decided = std::move(decided)](TrustAnswer answer) {
        const std::shared_ptr<int> live = current.lock();
        if (!live || *live != serial) return;
        asking_ = false;
        switch (answer) {
            case TrustAnswer::AcceptAlways:
                pin(host, port, QString::fromStdString(fingerprint));
                decided(Decision::Accept);
                return;
            case TrustAnswer::AcceptOnce:
                acceptedOnce_.insert(place + " " + fingerprint);
                decided(Decision::Accept);
                return;
            case TrustAnswer::Reject:
                decided(Decision::Reject);
                return;
        }
    });
}

void TlsTrust::withdraw() {
    if (!asking_) return;
    asking_ = false;
    ++*question_;
    if (prompter_) prompter_->withdraw();
}

std::optional<TlsTrust::StsPolicy> TlsTrust::stsPolicy(const std::string& host, int64_t now) const {
    const std::string value = IniFile(path_).readString(kSts, host, "");
    const size_t comma = value.find(',');
    if (comma == std::string::npos) return std::nullopt;
    StsPolicy policy;
    const int64_t port = leadingNumber(value.substr(0, comma));
    policy.expires = leadingNumber(value.substr(comma + 1));
    if (port <= 0 || port > 65535 || policy.expires <= now) return std::nullopt;
    policy.port = uint16_t(port);
    return policy;
}

bool TlsTrust::storeStsPolicy(const std::string& host, uint16_t port, int64_t duration,
                              int64_t now) {
    IniFile file(path_);
    if (duration <= 0 || port == 0) return file.writeString(kSts, host, "");
    // A server's number, however large, must not wrap the expiry into the past.
    duration = std::min<int64_t>(duration, int64_t(100) * 366 * 24 * 3600);
    return file.writeString(kSts, host,
                            std::to_string(port) + "," + std::to_string(now + duration));
}

}  // namespace quib
