#pragma once
// The seam for the question about a server certificate that could not be verified.  The
// program shows a window that nothing waits for (the connection pauses meanwhile); tests answer
// from a script.  One question at a time: a new one replaces an open one.
#include <QString>
#include <functional>

#include "core/platform/TlsStream.h"

namespace quib {

enum class TrustAnswer { AcceptOnce, AcceptAlways, Reject };

struct CertificateQuestion {
    QString hostPort;  // "irc.example.net:6697"
    TlsPeerCertificate certificate;
    // The host was pinned to another certificate: the user is warned that it changed.
    bool changed = false;
    QString pinnedFingerprint;
};

class CertificatePrompter {
public:
    virtual ~CertificatePrompter() = default;
    // Shows the question and returns at once; `answered` runs once when the user decides.
    virtual void askTrust(const CertificateQuestion& question,
                          std::function<void(TrustAnswer)> answered) = 0;
    // The attempt ended without an answer: the question goes away, `answered` never runs.
    virtual void withdraw() = 0;
};

}  // namespace quib
