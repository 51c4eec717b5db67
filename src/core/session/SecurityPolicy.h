#pragma once
// How the connection is kept private: whether the next attempt speaks TLS and on which port
// (the user's choice, a plain server's request to come back over TLS, or a strict transport
// security policy kept for the host), our certificate, the certificates we trust beyond the
// system's authorities, and the policies secure connections announced.  It holds no socket:
// the connection asks it before each attempt and tells it what the server announced.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quib {

class CertificatePrompter;
class TlsTrust;

class SecurityPolicy {
public:
    SecurityPolicy();
    ~SecurityPolicy();

    // Whether the next connects (and their reconnections) speak TLS, with our certificate
    // (PEM with its key, "" for none).
    void setSecurity(bool useTls, std::string certFile);
    bool useTls() const { return useTls_; }
    const std::string& certFile() const { return certFile_; }
    // Where pinned certificates and transport policies are kept (certs.ini); without it only
    // certificates that verify are accepted and no policy is kept.
    void useTrustFile(const QString& certsIniPath);
    void setCertificatePrompter(CertificatePrompter* prompter);
    TlsTrust* trust() const { return trust_.get(); }
    // The clock policies are kept by, in seconds since the epoch; tests set their own.
    void setWallClock(std::function<int64_t()> clock) { wallClock_ = std::move(clock); }
    int64_t wallNow() const;

    // How the next attempt goes.  Upgrade: a plain server asked us back over TLS;
    // KeptPolicy: a policy still in force for the host keeps it off plain text.
    enum class Reason { Chosen, Upgrade, KeptPolicy };
    struct Attempt {
        bool secure = false;
        uint16_t port = 0;
        Reason reason = Reason::Chosen;
    };
    // The attempt on `host` at the port the user gave (as atoi reads it, cut to 16 bits): an
    // upgrade under way comes first (and is used up), then a policy in force for the host
    // turns a plain attempt into a secure one on the policy's port.
    Attempt nextAttempt(const std::string& host, const std::string& port);
    // The TLS port the next attempt comes back to (0: none).
    void setUpgradePort(uint16_t port) { upgradePort_ = port; }
    uint16_t upgradePort() const { return upgradePort_; }

    // A secure connection to host:port announced a policy: kept for `durationSeconds` from now
    // (0 forgets it), and again from the end of the connection (see refreshStsPolicy).
    // Nothing is kept without a trust file.
    void keepStsPolicy(const std::string& host, uint16_t port, int64_t durationSeconds);
    // The connection that announced a policy ends: the policy holds for its duration from now.
    void refreshStsPolicy();

private:
    std::unique_ptr<TlsTrust> trust_;
    bool useTls_ = false;
    std::string certFile_;
    uint16_t upgradePort_ = 0;  // a TLS port to come back to on the next attempt
    // The policy the secure connection announced: kept for its duration counted from the end
    // of the connection (see refreshStsPolicy).  0: none.
    int64_t stsDuration_ = 0;
    uint16_t stsPort_ = 0;
    std::string stsHost_;
    std::function<int64_t()> wallClock_;
};

}  // namespace quib
