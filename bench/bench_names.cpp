// A names listing of 10,000 members (about 270 replies of up to 400 bytes, operators, voiced
// and plain members mixed) and its end, through MainSock::DispatchLine into a shown channel
// window.  Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/channel/NickListModel.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Prompter.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "ui/channel/TChanForm.h"

namespace {

using namespace quib;

constexpr int kMembers = 10000;
constexpr size_t kReplyLimit = 400;
constexpr int kRepetitions = 9;

std::vector<std::string> namesListing() {
    const std::string head = ":irc.example.net 353 me = #big :";
    std::vector<std::string> lines;
    std::string line = head;
    for (int i = 0; i < kMembers; ++i) {
        // Scrambled so the replies do not arrive in sorted order.
        const int n = int((uint32_t(i) * 7919u) % uint32_t(kMembers));
        const char* prefix = n % 10 == 0 ? "@" : (n % 10 < 3 ? "+" : "");
        std::string name(prefix);
        name += "member";
        name += std::to_string(n);
        if (line.size() + name.size() + 3 > kReplyLimit) {
            line.pop_back();  // the trailing space
            lines.push_back(line + "\r\n");
            line = head;
        }
        line += name + " ";
    }
    line.pop_back();
    lines.push_back(line + "\r\n");
    lines.push_back(":irc.example.net 366 me #big :End of /NAMES list.\r\n");
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    AppPaths paths(folder.path());
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    bench::ChanFormFactory factory(paths, prompter);
    MainSock sock(SessionContext{profile, paths, prompter, statusLog, joined, factory});
    factory.server = &sock;
    sock.setOwnNick("me");

    auto* form = bench::ChanFormFactory::formOf(sock.Windows().add("#big"));
    form->restoreSettings();
    form->joined();
    QCoreApplication::processEvents();

    const std::vector<std::string> lines = namesListing();
    std::vector<double> times, dispatchTimes;
    for (int run = 0; run < kRepetitions; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const std::string& line : lines) sock.DispatchLine(line.data(), line.size());
        dispatchTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();  // the view catches up with the model and paints
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(dispatchTimes.begin(), dispatchTimes.end());
    const QLabel* count = form->findChild<QLabel*>(QStringLiteral("UserNumText"));
    std::printf("names: %zu replies, %d members listed, count shown %s\n", lines.size() - 1,
                form->channel().members().size(), count ? count->text().toUtf8().constData() : "?");
    std::printf(
        "listing into a shown window: best %.2f ms, median %.2f ms (budget 20 ms); of "
        "which dispatch and model: best %.2f ms, median %.2f ms\n",
        times.front(), times[times.size() / 2], dispatchTimes.front(),
        dispatchTimes[dispatchTimes.size() / 2]);
    return 0;
}
