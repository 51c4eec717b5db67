// Searching a pane of 100,000 lines: the whole search (count and places of every match) for a
// word in ASCII (without regard to case), a Korean word and a word that is nowhere, over the
// lines as a channel pane holds them (a quarter coloured, half of them Korean, every tenth in
// UTF-8); then the same typed into the find bar of a shown pane, to the repaint with the
// current match in view.  Best and median of several runs.  Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/channel/PaneSearch.h"
#include "core/platform/Cp949.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/OutputView.h"

namespace {

using quib::LineStore;

constexpr int kLines = 100000;
constexpr int kRepetitions = 7;

void fill(LineStore& store) {
    const std::string korean = quib::cp949::fromUtf8("안녕하세요 오늘 채널에 사람이 많네요 검색 ");
    const std::string utf8 = "UTF-8 로 보낸 줄입니다 ";
    for (int i = 0; i < kLines; ++i) {
        std::string line = (i % 4 == 0 ? "\x03"
                                         "4,1\x02<nick"
                                       : "\x02<nick") +
                           std::to_string(i % 97) + ">\x02 ";
        if (i % 10 == 5)
            line += utf8 + utf8;
        else if (i % 2)
            line += korean + korean;
        else
            line += i % 50 == 0 ? "a Needle in the channel words "
                                : "plain words of a message in the channel ";
        line.resize(std::min<size_t>(line.size(), size_t(58 + i % 21)));
        if (quib::cp949::toUnicode(line).endsWith(QChar(0xFFFD))) line.pop_back();
        store.appendDisplayLine(line + "\r\n");
    }
}

void report(const char* what, const std::function<int()>& run) {
    std::vector<double> times;
    int matches = 0;
    for (int i = 0; i < kRepetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        matches = run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-40s best %6.1f ms, median %6.1f ms  (%d matches)\n", what, times.front(),
                times[times.size() / 2], matches);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LineStore store;
    fill(store);
    QApplication::processEvents();
    std::printf("%d lines in the pane, %d runs each\n", kLines, kRepetitions);

    quib::PaneSearch search(store);
    for (const auto& [what, needle] :
         {std::pair{"search \"NEEDLE\" (ASCII, any case)", QStringLiteral("NEEDLE")},
          std::pair{"search \"검색\" (Korean)", QStringLiteral("검색")},
          std::pair{"search \"nowhere at all\"", QStringLiteral("nowhere at all")},
          std::pair{"search \"e\" (in nearly every line)", QStringLiteral("e")}})
        report(what, [&, needle = needle] {
            search.setText(needle);
            return search.count();
        });

    quib::OutputView view(store);
    view.resize(600, 400);
    quib::FindBar* bar = quib::FindBar::attach(&view);
    view.show();
    QApplication::processEvents();
    bar->openBar();
    auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    int round = 0;
    report("find bar: typed, counted, shown", [&] {
        // Alternating words, so that every run searches afresh.
        edit->setText(round++ % 2 ? QStringLiteral("needle") : QStringLiteral("검색"));
        view.repaint();
        return bar->search().count();
    });
    return 0;
}
