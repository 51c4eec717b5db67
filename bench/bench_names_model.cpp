// A names listing of 10,000 members (about 270 replies of up to 400 bytes) dispatched into a
// channel window's member list.  Prints the time of the whole listing in milliseconds.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/AppPaths.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/RecordingPrompter.h"

namespace {

// The machine is shared, so the processor time of this thread is reported beside the wall time.
double threadMilliseconds() {
    // This counts the processor time of the calling thread only, in milliseconds. The dispatching
    // runs on this thread. For example, 2 s and 500000000 ns give 2500.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::vector<std::string> namesReplies(int members) {
    // The fixed seed gives the same names on every run.
    std::mt19937 random(7);
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_[]";
    std::vector<std::string> replies;
    const std::string head = ":irc.example.com 353 me = #big :";
    std::string line = head;
    for (int i = 0; i < members; ++i) {
        std::string name;
        // Values 0 and 1 add '@' and '+', each for about one member in ten.
        const int kind = int(random() % 10);
        if (kind == 0) name.push_back('@');
        if (kind == 1) name.push_back('+');
        // Each name has 4 to 12 random letters followed by the index i, so names stay distinct
        // even when the letters repeat.
        const int length = 4 + int(random() % 9);
        for (int c = 0; c < length; ++c) name += letters[random() % (sizeof letters - 1)];
        name += std::to_string(i);
        // A reply is closed when adding the name and a space would pass 400 bytes before CRLF.
        if (line.size() + name.size() + 1 > 400) {
            replies.push_back(line + "\r\n");
            line = head;
        }
        // No space goes directly after the colon of the head.
        if (line.size() > head.size()) line += ' ';
        line += name;
    }
    replies.push_back(line + "\r\n");
    // The 366 end line is last, so replies.size() - 1 (printed below) counts only the 353 replies.
    replies.push_back(":irc.example.com 366 me #big :End of NAMES list.\r\n");
    return replies;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    quib::AppPaths paths(folder.path());
    quib::ConnectionProfile profile;
    quib::RecordingPrompter prompter;
    quib::LineStore statusLog;
    quib::JoinedChannelModel joined;
    quib::test::FakeChannelWindowFactory factory;
    quib::MainSock sock(quib::SessionContext{profile, paths, prompter, statusLog, joined, factory});

    const std::string welcome = ":irc.example.com 001 me :Welcome\r\n";
    const std::string join = ":me!u@host.example.com JOIN :#big\r\n";
    // The welcome and then the own JOIN of "me" create the #big window. The cast relies on the
    // fake factory's view type.
    sock.DispatchLine(welcome.data(), welcome.size());
    sock.DispatchLine(join.data(), join.size());
    auto* window =
        static_cast<quib::test::FakeChannelView*>(sock.Windows().findByName("#big")->view.get());

    const std::vector<std::string> replies = namesReplies(10000);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    // All 15 rounds resend the same listing into the same channel. The check demands exactly 10000
    // members after each round, so a repeated listing must not add members twice.
    for (int round = 0; round < 15; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadMilliseconds();
        for (const std::string& line : replies) sock.DispatchLine(line.data(), line.size());
        cpuTimes.push_back(threadMilliseconds() - cpuStart);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (window->state.members().size() != 10000 || window->memberCount != 10000) {
            std::fprintf(stderr, "listing ended with %d members\n", window->state.members().size());
            return 1;
        }
    }
    // The two lists are sorted separately, so the wall and processor figures of one round are no
    // longer paired.
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf(
        "names listing, 10000 members in %zu replies into the member list:\n"
        "  wall      median %.2f ms, best %.2f ms, worst %.2f ms\n"
        "  processor median %.2f ms, best %.2f ms, worst %.2f ms\n",
        replies.size() - 1, times[times.size() / 2], times.front(), times.back(),
        cpuTimes[cpuTimes.size() / 2], cpuTimes.front(), cpuTimes.back());
    return 0;
}
