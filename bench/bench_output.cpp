// Lines into an output pane and into the status log: time per burst of 100,000 lines, cost of
// the first and the last 10,000 appends, memory held.  Run with QT_QPA_PLATFORM=offscreen.
// Each scenario runs several times on a fresh store and view; the best and the median wall
// time are printed (the machine may be busy with other work), and the thread's CPU time.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "ui/channel/OutputView.h"
#include "core/platform/Cp949.h"

#include "BenchSupport.h"

namespace {

using quib::LineStore;
using quib::OutputView;

constexpr int kLines = 100000;
constexpr int kSlice = 10000;
constexpr int kRepetitions = 5;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Server lines of 60 to 80 bytes, as the status log receives them.
std::vector<std::string> rawLines() {
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::string line =
            ":nick" + std::to_string(i % 97) + "!user@host.example.net PRIVMSG #chan :";
        const size_t target = size_t(58 + i % 21);  // 60 to 80 bytes with CR LF
        line.resize(std::max(target, line.size()), char('a' + i % 26));
        line += "\r\n";
        lines.push_back(line);
    }
    return lines;
}

// Display lines of 60 to 80 bytes; every fourth carries colour, bold and underline codes, every
// other one is Korean.
std::vector<std::string> displayLines() {
    const std::string korean = quib::cp949::fromUtf8("안녕하세요 오늘 채널에 사람이 많네요 ");
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        const std::string nick = "nick" + std::to_string(i % 97);
        std::string line;
        if (i % 4 == 0)
            line =
                "\x03"
                "4,1\x02<" +
                nick +
                ">\x02 \x1F"
                "underlined\x1F text \x03"
                "12more ";
        else
            line = "\x02<" + nick + ">\x02 ";
        line += (i % 2) ? korean + korean : std::string("plain words of a message in the channel ");
        line.resize(std::min<size_t>(line.size(), size_t(58 + i % 21)));
        // The cut must not leave half a double-byte character at the end.
        if (quib::cp949::toUnicode(line).endsWith(QChar(0xFFFD))) line.pop_back();
        line += "\r\n";
        lines.push_back(line);
    }
    return lines;
}

struct Burst {
    double totalMs = 0;
    double cpuMs = 0;
    double firstSliceMs = 0;
    double lastSliceMs = 0;
    bool atEnd = false;
    double storedMB = 0;
    double rssGrowthMB = 0;
};

using Append = std::function<void(LineStore&, const std::string&)>;

// Appends every line in one go, then lets the event loop run until a shown view has taken
// every line in and painted.
Burst burst(const std::vector<std::string>& lines, bool shown, const Append& append) {
    LineStore store;
    OutputView view(store);
    view.resize(600, 400);
    if (shown) {
        view.show();
        QApplication::processEvents();
    }
    Burst b;
    const int64_t rssBefore = quib::bench::residentKiB();
    const double cpuStart = threadCpuMs();
    QElapsedTimer total;
    QElapsedTimer slice;
    total.start();
    for (int i = 0; i < int(lines.size()); ++i) {
        if (i == 0 || i == int(lines.size()) - kSlice) slice.start();
        append(store, lines[size_t(i)]);
        if (i == kSlice - 1) b.firstSliceMs = slice.nsecsElapsed() / 1e6;
        if (i == int(lines.size()) - 1) b.lastSliceMs = slice.nsecsElapsed() / 1e6;
    }
    do {
        QApplication::processEvents();
    } while (shown && view.lastLineInView() != int64_t(lines.size()) - 1);
    b.totalMs = total.nsecsElapsed() / 1e6;
    b.cpuMs = threadCpuMs() - cpuStart;
    b.atEnd = view.isAtEnd();
    b.storedMB = store.storageBytes() / 1048576.0;
    b.rssGrowthMB = (quib::bench::residentKiB() - rssBefore) / 1024.0;
    return b;
}

// Lines arriving over many event-loop turns, a hundred at a time (about one 8 KB read).
Burst trickle(const std::vector<std::string>& lines, const Append& append) {
    LineStore store;
    OutputView view(store);
    view.resize(600, 400);
    view.show();
    QApplication::processEvents();
    Burst b;
    const double cpuStart = threadCpuMs();
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < int(lines.size()); ++i) {
        append(store, lines[size_t(i)]);
        if (i % 100 == 99) QApplication::processEvents();
    }
    do {
        QApplication::processEvents();
    } while (view.lastLineInView() != int64_t(lines.size()) - 1);
    b.totalMs = total.nsecsElapsed() / 1e6;
    b.cpuMs = threadCpuMs() - cpuStart;
    b.atEnd = view.isAtEnd();
    return b;
}

void report(const char* what, const std::function<Burst()>& run, bool withRss = false) {
    std::vector<Burst> runs;
    for (int i = 0; i < kRepetitions; ++i) runs.push_back(run());
    const Burst first = runs.front();
    auto by = [](auto field) {
        return [field](const Burst& a, const Burst& b) { return a.*field < b.*field; };
    };
    std::sort(runs.begin(), runs.end(), by(&Burst::totalMs));
    const double median = runs[runs.size() / 2].totalMs;
    const double best = runs.front().totalMs;
    const double cpu = std::min_element(runs.begin(), runs.end(), by(&Burst::cpuMs))->cpuMs;
    const double firstSlice =
        std::min_element(runs.begin(), runs.end(), by(&Burst::firstSliceMs))->firstSliceMs;
    const double lastSlice =
        std::min_element(runs.begin(), runs.end(), by(&Burst::lastSliceMs))->lastSliceMs;
    const bool allAtEnd = std::all_of(runs.begin(), runs.end(), [](auto& b) { return b.atEnd; });
    std::printf("%-44s best %6.1f ms, median %6.1f ms, cpu %6.1f ms%s\n", what, best, median, cpu,
                allAtEnd ? "" : "  NOT AT END");
    if (firstSlice > 0)
        std::printf("%-44s first 10,000 lines %.1f ms, last 10,000 lines %.1f ms\n", "", firstSlice,
                    lastSlice);
    if (first.storedMB > 0) {
        std::printf("%-44s storageBytes %.1f MB", "", first.storedMB);
        if (withRss) std::printf(", RSS growth %.1f MB", first.rssGrowthMB);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<std::string> raw = rawLines();
    const std::vector<std::string> display = displayLines();
    const Append displayLine = [](LineStore& s, const std::string& l) { s.appendDisplayLine(l); };
    const Append rawLine = [](LineStore& s, const std::string& l) { s.appendRaw(l); };
    std::printf("%d lines per burst, %d runs each\n", kLines, kRepetitions);

    // Memory growth is read on the very first run, before the process has freed anything.
    report(
        "channel pane, hidden view", [&] { return burst(display, false, displayLine); }, true);
    report("channel pane, shown view", [&] { return burst(display, true, displayLine); });
    report("status log, shown view", [&] { return burst(raw, true, rawLine); });
    report("channel pane, shown, events every 100 lines",
           [&] { return trickle(display, displayLine); });
    return 0;
}
