/*
 * Decides whether a server certificate is trusted, and keeps pins and STS policies in certs.ini
 * through an IniFile opened on the path at each call. plainHost reduces a host to one spelling, so
 * that every way of typing it maps to the same key. check answers at once when passes holds or
 * there is nobody to ask; otherwise it puts the question to the prompter. A serial in question_
 * lets withdraw, or a newer question, void an older answer, and asking_ tells whether a question
 * is open.
 */
#include "core/session/TlsTrust.h"

#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/IpAddress.h"
#include "core/platform/Number.h"

namespace quib {

namespace {
constexpr std::string_view kPins = "Pins";
constexpr std::string_view kSts = "STS";

// The host without the brackets an IPv6 address may be typed in, and an IPv6 address in its
// shortest form, so that every spelling of it finds the same entry.  Names and IPv4 addresses
// stay as typed.
std::string plainHost(const std::string& host) {
    std::string_view text = host;
    // Only a pair of outer brackets is stripped; text with just one bracket stays as typed.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // A successful IPv6 parse reformats the address, so "[::0001]" and "::1" give the same text.
    if (const std::optional<IpAddress> six = parseIPv6Address(text)) return formatIpAddress(*six);
    return std::string(text);
}
}  // namespace

TlsTrust::TlsTrust(QString certsIniPath) : path_(std::move(certsIniPath)) {}

std::string TlsTrust::hostPort(const std::string& host, uint16_t port) {
    // An IPv6 address keeps its colons apart from the port's.
    const std::string plain = plainHost(host);
    if (plain.find(':') != std::string::npos) return "[" + plain + "]:" + std::to_string(port);
    return plain + ":" + std::to_string(port);
}

std::string TlsTrust::pinKey(const std::string& host, uint16_t port) {
    // "[::1]:6697" would read as a section header of its own in certs.ini.
    const std::string plain = plainHost(host);
    if (plain.find(':') != std::string::npos) return plain + " port " + std::to_string(port);
    return plain + ":" + std::to_string(port);
}

std::string TlsTrust::pinnedFingerprint(const std::string& host, uint16_t port) const {
    // An empty result means there is no pin for that place.
    return IniFile(path_).readString(kPins, pinKey(host, port), "");
}

bool TlsTrust::pin(const std::string& host, uint16_t port, const QString& fingerprint) {
    return IniFile(path_).writeString(kPins, pinKey(host, port), fingerprint.toStdString());
}

bool TlsTrust::passes(const std::string& host, uint16_t port,
                      const TlsPeerCertificate& certificate) const {
    const std::string fingerprint = certificate.sha256.toStdString();
    // A verified chain passes on its own. An empty fingerprint never passes as pinned, since a
    // missing pin also reads as empty. Accepted-once entries are looked up under the pin key plus
    // the fingerprint.
    return certificate.verified() ||
           (!fingerprint.empty() && pinnedFingerprint(host, port) == fingerprint) ||
           acceptedOnce_.count(pinKey(host, port) + " " + fingerprint);
}

bool TlsTrust::willAsk(const std::string& host, uint16_t port,
                       const TlsPeerCertificate& certificate) const {
    return prompter_ != nullptr && !passes(host, port, certificate);
}

void TlsTrust::check(const std::string& host, uint16_t port, const TlsPeerCertificate& certificate,
                     std::function<void(Decision)> decided) {
    const std::string place = pinKey(host, port);
    const std::string fingerprint = certificate.sha256.toStdString();
    // Read before asking, so that the question can say the certificate differs from a stored pin.
    const std::string pinned = pinnedFingerprint(host, port);
    if (passes(host, port, certificate)) {
        decided(Decision::Accept);
        return;
    }
    if (!prompter_) {
        decided(Decision::Refuse);
        return;
    }
    CertificateQuestion question;
    question.hostPort = cp949::toUnicode(hostPort(host, port));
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
                // Kept only in memory for this run, under the same key and fingerprint that passes
                // looks up.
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
    // Bumping the serial voids the pending callback before the prompter is told to close its
    // question.
    ++*question_;
    if (prompter_) prompter_->withdraw();
}

std::optional<TlsTrust::StsPolicy> TlsTrust::stsPolicy(const std::string& host, int64_t now) const {
    const std::string value = IniFile(path_).readString(kSts, plainHost(host), "");
    const size_t comma = value.find(',');
    // A missing, empty or malformed entry has no comma and means no policy.
    if (comma == std::string::npos) return std::nullopt;
    StsPolicy policy;
    const int64_t port = leadingNumber(value.substr(0, comma));
    policy.expires = leadingNumber(value.substr(comma + 1));
    // An expired entry reads as none but stays in the file until it is stored again.
    if (port <= 0 || port > 65535 || policy.expires <= now) return std::nullopt;
    policy.port = uint16_t(port);
    return policy;
}

bool TlsTrust::storeStsPolicy(const std::string& host, uint16_t port, int64_t duration,
                              int64_t now) {
    IniFile file(path_);
    const std::string key = plainHost(host);
    // A zero duration or port writes an empty value, which stsPolicy then reads as no policy.
    if (duration <= 0 || port == 0) return file.writeString(kSts, key, "");
    // A server's number, however large, must not wrap the expiry into the past.
    duration = std::min<int64_t>(duration, int64_t(100) * 366 * 24 * 3600);
    return file.writeString(kSts, key, std::to_string(port) + "," + std::to_string(now + duration));
}

}  // namespace quib
