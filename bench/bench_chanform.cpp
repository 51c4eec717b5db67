// Display lines through MainSock::ShowLine into a shown and into a hidden channel window:
// lines per second, the cost of the first and the last 10,000 lines, and the memory they hold.
// Run with QT_QPA_PLATFORM=offscreen.  The event loop turns every 100 lines, as it does between
// socket reads, so the shown window repaints as it would in use.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/AppPaths.h"
#include "core/platform/IniFile.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/RecordingPrompter.h"
#include "ui/channel/TChanForm.h"

namespace {

using namespace quib;

constexpr int kLines = 100000;
constexpr int kSlice = 10000;
constexpr int kLinesPerRead = 100;

// Message texts of 40 to 70 bytes; every fourth carries colour, bold and underline.
std::vector<std::string> messageTexts() {
    std::vector<std::string> texts;
    texts.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::string text;
        // Only every fourth text, where i % 4 == 0, gets the formatting, so its colour number i %
        // 16 is always 0, 4, 8 or 12; for i = 8 the text begins with \x03 then "8,1colour " and
        // the bold and underlined words.
        if (i % 4 == 0) {
            text += '\x03';
            text += std::to_string(i % 16);
            text +=
                ",1colour \x02"
                "bold\x02 \x1F"
                "under\x1F ";
        }
        text += "line ";
        text += std::to_string(i);
        text += " of the flood, some words to wrap";
        texts.push_back(std::move(text));
    }
    return texts;
}

struct Figures {
    double totalMs = 0;
    double firstSliceMs = 0;
    double lastSliceMs = 0;
    int64_t rssGrowthKiB = 0;
};

// Returns the time and memory of showing all kLines texts in one channel; the same texts are
// reused for each channel so both floods show identical content.
Figures flood(MainSock& sock, const std::string& channel, const std::vector<std::string>& texts) {
    Figures figures;
    // Events left over from setup are drained first so they are not timed or counted in the memory
    // growth.
    QCoreApplication::processEvents();
    const int64_t rssBefore = bench::residentKiB();
    QElapsedTimer total, slice;
    total.start();
    slice.start();
    for (int i = 0; i < kLines; ++i) {
        // The nick is wrapped in a pair of \x02 codes, so it is shown bold around the plain
        // message.
        sock.ShowLine(channel, "%s<%s>%s %s\r\n", "\x02", "someone", "\x02",
                      texts[size_t(i)].c_str());
        // With kLinesPerRead at 100 the event loop turns 1,000 times per flood, which lets the
        // shown window repaint between batches as it would between socket reads.
        if ((i + 1) % kLinesPerRead == 0) QCoreApplication::processEvents();
        if (i + 1 == kSlice) figures.firstSliceMs = double(slice.nsecsElapsed()) / 1e6;
        if (i + 1 == kLines - kSlice) slice.restart();
    }
    QCoreApplication::processEvents();
    figures.lastSliceMs = double(slice.nsecsElapsed()) / 1e6;
    figures.totalMs = double(total.nsecsElapsed()) / 1e6;
    // This is the change in VmRSS across the flood; it is -1 off when /proc cannot be read, since
    // residentKiB returns -1.
    figures.rssGrowthKiB = bench::residentKiB() - rssBefore;
    return figures;
}

// Lines per second come from the total alone: a total of 250 ms gives 100,000 / 0.25 = 400,000
// lines/s.
void print(const char* what, const Figures& f) {
    std::printf(
        "%-8s %6d lines  %8.1f ms  %9.0f lines/s  first 10,000: %6.1f ms  last 10,000: "
        "%6.1f ms  RSS growth %6.1f MB\n",
        what, kLines, f.totalMs, kLines / (f.totalMs / 1e3), f.firstSliceMs, f.lastSliceMs,
        double(f.rssGrowthKiB) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default here, but a value already set in the environment is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    AppPaths paths(folder.path());
    IniFile(paths.settingsIni()).writeBool("#hidden", "AutoShow", true);
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    bench::ChanFormFactory factory(paths, prompter);
    MainSock sock(SessionContext{profile, paths, prompter, statusLog, joined, factory});
    // createChannelWindow dereferences server, so it must be set before the first Windows().add
    // below.
    factory.server = &sock;
    sock.setOwnNick("me");

    const std::vector<std::string> texts = messageTexts();
    for (const char* channel : {"#shown", "#hidden"}) {
        // add makes the channel, and the factory gives it a TChanForm; formOf casts that view back
        // so the window can be set up.
        auto* form = bench::ChanFormFactory::formOf(sock.Windows().add(channel));
        form->restoreSettings();
        form->joined();
    }
    std::printf("budget: under 300 ms and under 40 MB per window\n");
    for (const char* channel : {"#shown", "#hidden"}) {
        const Figures figures = flood(sock, channel, texts);
        auto* form = bench::ChanFormFactory::formOf(sock.Windows().findByName(channel));
        // Adding 1 skips the leading '#' in the printed label.
        print(channel + 1, figures);
        std::printf("         lines held: %lld, store %.1f MB, window %s\n",
                    static_cast<long long>(form->channel().lines().lineCount()),
                    double(form->channel().lines().storageBytes()) / (1024.0 * 1024.0),
                    form->isVisible() ? "shown" : "hidden");
    }

    // Every deactivation stores the layout; with fifty channels already in settings.ini.
    IniFile ini(paths.settingsIni());
    // Fifty sections of thirteen keys each, plus the sections for #shown and #hidden, give the 52
    // sections named in the output.
    for (int c = 0; c < 50; ++c) {
        const std::string section = "#chan" + std::to_string(c);
        for (const char* key : {"Bold", "Underline", "Reverse", "Color", "ColorIndex", "WindowPosX",
                                "WindowPosY", "WindowWidth", "WindowHeight", "TopicHeight",
                                "CommandHeight", "NickListWidth", "AutoShow"})
            ini.writeInteger(section, key, c);
    }
    auto* shown = bench::ChanFormFactory::formOf(sock.Windows().findByName("#shown"));
    constexpr int kSaves = 20;
    QElapsedTimer saves;
    saves.start();
    shown->saveSettings();
    const double firstMs = double(saves.nsecsElapsed()) / 1e6;
    // Moving the window 10 pixels changes its position, so the second save has something new to
    // write.
    shown->move(shown->x() + 10, shown->y());
    saves.restart();
    shown->saveSettings();
    const double movedMs = double(saves.nsecsElapsed()) / 1e6;
    saves.restart();
    // The last figure is the mean of kSaves = 20 saves in a row with nothing changed.
    for (int k = 0; k < kSaves; ++k) shown->saveSettings();
    std::printf(
        "layout store on deactivation (settings.ini of 52 sections): first %.2f ms, after "
        "a move %.2f ms, nothing changed %.2f ms\n",
        firstMs, movedMs, double(saves.nsecsElapsed()) / 1e6 / kSaves);
    return 0;
}
