/*
 * Delivers SIGTERM and SIGINT as the requested() signal. blockInProcess blocks both for the
 * process. The constructor opens a non-blocking signalfd for them and watches it with a
 * QSocketNotifier, and onReadable drains it.
 */
#include "core/platform/TerminationSignal.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace quib {

namespace {
sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
}  // namespace

void TerminationSignal::blockInProcess() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    const sigset_t set = terminationSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // If signalfd fails, unblocking lets both signals end the process as usual.
    if (fd_ < 0) {
        // Without the descriptor the signals must keep their default effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::onReadable);
}

TerminationSignal::~TerminationSignal() {
    if (fd_ >= 0) {
        delete notifier_;
        ::close(fd_);
    }
}

void TerminationSignal::onReadable() {
    signalfd_siginfo info;
    bool any = false;
    while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info)) any = true;
    if (any) emit requested();
}

}  // namespace quib
