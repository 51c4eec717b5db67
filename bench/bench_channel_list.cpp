// A LIST answer of 20,000 channels (with Korean topics and colour codes among them) through
// MainSock::SplitLines in reads of 8,192 bytes into the shown channel list window, the window
// given the event loop after every read as the socket would; then the end of the listing,
// which sorts once.  Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/lists/ChannelListModel.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/RecordingPrompter.h"
#include "ui/lists/TChannelListForm.h"

namespace {

using namespace quib;

constexpr int kChannels = 20000;
// Seven runs make the median the fourth value after sorting, at index 7 / 2 = 3.
constexpr int kRepetitions = 7;

std::string listing() {
    // The Korean topic is turned into CP949 bytes, as a server would send it; it has colour 4 and
    // a \x0F reset inside it.
    const std::string korean = cp949::fromUtf8(
        "\x03"
        "4한국어\x0F 채널입니다 어서 오세요");
    std::string bytes = ":irc.example.net 321 me Channel :Users  Name\r\n";
    for (int i = 0; i < kChannels; ++i) {
        // User counts spread over 1 to 5,000: i = 1 gives 7919 % 5000 + 1 = 2,920, and i = 2 gives
        // 15838 % 5000 + 1 = 839.
        const int users = int((uint32_t(i) * 7919u) % 5000u) + 1;
        bytes += ":irc.example.net 322 me #channel" + std::to_string(i) + " " +
                 std::to_string(users) + " :";
        // The channels where i % 3 == 0, which is 6,667 of the 20,000, carry the Korean topic; the
        // others get a plain ASCII topic.
        bytes += i % 3 == 0 ? korean : "A topic about things, number " + std::to_string(i);
        bytes += "\r\n";
    }
    // The 323 end-of-listing reply is the point where the list sorts once.
    bytes += ":irc.example.net 323 me :End of /LIST\r\n";
    return bytes;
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
    ChannelListModel list;
    bench::ChanFormFactory factory(paths, prompter);
    MainSock sock(
        SessionContext{profile, paths, prompter, statusLog, joined, factory, nullptr, &list});
    factory.server = &sock;
    sock.setOwnNick("me");
    TChannelListForm window(list, sock, [](const std::string&) {});
    window.show();
    QCoreApplication::processEvents();

    const std::string bytes = listing();
    std::vector<double> total, dispatch;
    int reads = 0;
    for (int run = 0; run < kRepetitions; ++run) {
        // Each repetition begins with a fresh request, so the same listing is fed again and every
        // run measures the full load.
        list.request(sock);
        QElapsedTimer timer;
        timer.start();
        size_t at = 0;
        qint64 dispatchNs = 0;
        reads = 0;
        while (at < bytes.size()) {
            // Reads are MainSock::kChunkSize bytes, except the last one, which takes whatever is
            // left; this means a line can be split across two reads.
            const size_t chunk = std::min<size_t>(MainSock::kChunkSize, bytes.size() - at);
            QElapsedTimer read;
            read.start();
            sock.SplitLines(bytes.data() + at, chunk);
            // Only the SplitLines call is counted here, so the dispatch figure leaves out the
            // painting done in processEvents.
            dispatchNs += read.nsecsElapsed();
            at += chunk;
            ++reads;
            QCoreApplication::processEvents();  // the window catches up and paints
        }
        // This pass lets the window show the sorted result before the run's total time is taken.
        QCoreApplication::processEvents();
        total.push_back(double(timer.nsecsElapsed()) / 1e6);
        dispatch.push_back(double(dispatchNs) / 1e6);
    }
    std::sort(total.begin(), total.end());
    std::sort(dispatch.begin(), dispatch.end());
    // If no label is found the pointer is null, and a "?" is printed in its place.
    const QLabel* count = window.findChild<QLabel*>(QStringLiteral("CountLabel"));
    std::printf(
        "channel list: %d channels in %d reads, %d rows shown, label \"%s\", "
        "status log %lld lines\n",
        kChannels, reads, list.rowCount(), count ? count->text().toUtf8().constData() : "?",
        static_cast<long long>(statusLog.lineCount()));
    std::printf(
        "20,000 channels into the shown window, sorted and painted: best %.1f ms, "
        "median %.1f ms\n",
        total.front(), total[total.size() / 2]);
    std::printf(
        "of which cutting, parsing and the list store (no painting): best %.1f ms, median "
        "%.1f ms\n",
        dispatch.front(), dispatch[dispatch.size() / 2]);
    std::printf("resident memory %lld KiB\n", static_cast<long long>(bench::residentKiB()));

    // The filter over all of them, as a key press in the filter box does it.
    QElapsedTimer timer;
    timer.start();
    // Only the filter change and the single event pass after it are timed, as one key press would
    // cause.
    list.setFilter(QStringLiteral("한국어"));
    QCoreApplication::processEvents();
    std::printf("filter \"한국어\" over 20,000 rows: %.1f ms, %d rows match\n",
                double(timer.nsecsElapsed()) / 1e6, list.rowCount());
    return 0;
}
