// A names listing of 10,000 members (about 270 replies of up to 400 bytes, operators, voiced
// and plain members mixed, in no order) and its end, then a PING, from a loopback server to the
// real main window with the channel window shown: the time from the first byte of the listing
// to the PONG, median and spread of five fresh processes, beside the floor (a client that only
// answers PING) fed the same bytes.  The in-process cost of the member model alone is
// bench_names_model's.
//
// Run with the channel window in front, then behind the status window.
//
//   bench_names            (QT_QPA_PLATFORM=offscreen unless set)
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "LoopbackFeed.h"
#include "MainWindowRun.h"
#include "core/channel/NickListModel.h"
#include "core/platform/AppPaths.h"
#include "support/RecordingPrompter.h"
#include "ui/channel/TChanForm.h"

namespace {

using namespace quib;

constexpr int kMembers = 10000;
constexpr size_t kReplyLimit = 400;
constexpr double kBudgetSeconds = 0.015;
constexpr const char* kChannel = "#big";

std::string namesListing() {
    const std::string head = ":irc.example.net 353 bench = #big :";
    std::string out;
    std::string line = head;
    for (int i = 0; i < kMembers; ++i) {
        // Scrambled so the replies do not arrive in sorted order.
        const int n = int((uint32_t(i) * 7919u) % uint32_t(kMembers));
        const char* prefix = n % 10 == 0 ? "@" : (n % 10 < 3 ? "+" : "");
        const std::string name = prefix + std::string("member") + std::to_string(n);
        if (line.size() + name.size() + 3 > kReplyLimit) {
            line.pop_back();  // the trailing space
            out += line + "\r\n";
            line = head;
        }
        line += name + " ";
    }
    line.pop_back();
    out += line + "\r\n";
    out += ":irc.example.net 366 bench #big :End of /NAMES list.\r\n";
    return out;
}

int runOnce(QApplication& app, const char* payloadPath, bool channelInFront) {
    QTemporaryDir folder;
    AppPaths paths(folder.path());
    RecordingPrompter prompter;
    TIrcMainForm form(std::make_unique<QuibCore>(paths, prompter));
    form.show();
    bench::FeedServer server;
    server.channel = kChannel;
    server.payloadPath = payloadPath;
    bench::ChannelWindowPlace place(form, kChannel, channelInFront);
    if (!server.listener.open() || !bench::feedMainWindow(app, form, server)) return 1;

    auto* window = bench::ChanFormFactory::formOf(form.mainSock()->Windows().findByName(kChannel));
    const int listed = window ? window->channel().members().size() : 0;
    const QLabel* count = window ? window->findChild<QLabel*>(QStringLiteral("UserNumText")) : nullptr;
    const QString shownCount = count ? count->text() : QString();
    const bool inFront = window && window->isActiveWindow();
    std::printf("  %d members listed, count shown \"%s\", channel window shown: %s, %s\n", listed,
                shownCount.toUtf8().constData(), window && window->isVisible() ? "yes" : "no",
                inFront ? "in front" : "behind");
    const bool whole = listed == kMembers && shownCount.contains(QString::number(kMembers));
    if (!whole) std::printf("  MEMBERS MISSING\n");
    if (inFront != channelInFront) std::printf("  THE CHANNEL WINDOW WAS NOT WHERE ASKED\n");
    std::printf("RESULT %.6f %lld %.6f\n", server.seconds(),
                static_cast<long long>(bench::statusKiB("VmHWM:")), server.cpuSeconds());
    return whole && inFront == channelInFront ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--once") == 0) {
        QApplication app(argc, argv);
        return runOnce(app, argv[2], !(argc > 3 && std::strcmp(argv[3], "--behind") == 0));
    }
    const bench::PayloadFile payload([](const auto& write) { write(namesListing()); });
    std::printf("names listing of %d members (%.0f KB) then PING, first byte to PONG\n", kMembers,
                double(payload.size()) / 1e3);
    std::printf("channel window in front:\n");
    const bool front = bench::compareWithFloor(argv[0], "", payload, kChannel, 5, kBudgetSeconds);
    std::printf("channel window behind the status window:\n");
    const bool behind =
        bench::compareWithFloor(argv[0], "--behind", payload, kChannel, 5, kBudgetSeconds);
    return front && behind ? 0 : 1;
}
