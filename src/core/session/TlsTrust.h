#pragma once
// Which server certificates we trust beyond the system's authorities, and the strict transport
// security policies servers have announced.  Both live in certs.ini beside the settings:
//
//   [Pins]  host:port=AB:CD:...   a certificate the user accepted for good ("항상 허용");
//           ::1 port 6697=AB:...  the same for an IPv6 address (no brackets: a line that
//                                  starts with "[" is a section header)
//   [STS]   host=port,expiry      the host is only spoken to over TLS on that port until the
//                                  expiry (seconds since the epoch)
//
// An IPv6 address is written in its shortest form and without brackets, however it was typed.
//
// A certificate that verifies passes.  One that does not passes silently when pinned for its
// host:port or accepted once in this run; otherwise the user is asked, and a pinned host with
// another certificate is asked again with a warning that it changed.  One question at a time.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/platform/CertificatePrompter.h"

namespace quib {

class TlsTrust {
public:
    enum class Decision { Accept, Reject, Refuse };  // Reject: the user's; Refuse: nobody to ask

    explicit TlsTrust(QString certsIniPath);
    void setPrompter(CertificatePrompter* prompter) { prompter_ = prompter; }

    // `decided` runs once: at once when no question is needed, else when the user answers.
    void check(const std::string& host, uint16_t port, const TlsPeerCertificate& certificate,
               std::function<void(Decision)> decided);
    // True when check() would put the question to the user: a certificate that does not pass on
    // its own, and someone to ask.
    bool willAsk(const std::string& host, uint16_t port,
                 const TlsPeerCertificate& certificate) const;
    // The attempt ended: an open question goes away unanswered.
    void withdraw();
    bool asking() const { return asking_; }

    // "host:port", "[::1]:6697" for an IPv6 address: for the user's eyes.
    static std::string hostPort(const std::string& host, uint16_t port);
    // The key of a pin in certs.ini: "host:port", "::1 port 6697" for an IPv6 address.
    static std::string pinKey(const std::string& host, uint16_t port);
    std::string pinnedFingerprint(const std::string& host, uint16_t port) const;
    bool pin(const std::string& host, uint16_t port, const QString& fingerprint);

    struct StsPolicy {
        uint16_t port = 0;
        int64_t expires = 0;  // seconds since the epoch
    };
    // The policy for the host that still holds at `now`.
    std::optional<StsPolicy> stsPolicy(const std::string& host, int64_t now) const;
    // Keeps (or refreshes) the policy for `duration` seconds from now; 0 removes it.
    bool storeStsPolicy(const std::string& host, uint16_t port, int64_t duration, int64_t now);

private:
    bool passes(const std::string& host, uint16_t port,
                const TlsPeerCertificate& certificate) const;

    QString path_;
    CertificatePrompter* prompter_ = nullptr;
    std::set<std::string> acceptedOnce_;  // "<pin key> <fingerprint>" for this run
    bool asking_ = false;
    std::shared_ptr<int> question_ = std::make_shared<int>(0);
};

}  // namespace quib
