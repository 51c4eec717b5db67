// The whole receive path, end to end: a loopback server floods the real main window (offscreen,
// channel window and status window shown) with channel messages, then sends a PING.  Measured:
// from the first flood byte written to the PONG read back, and the process's peak memory; the
// median and spread of five fresh processes, beside the floor (a client that only answers PING)
// fed the same bytes.
//
//   bench_whole_path [lines] [--log]   (default 100000; QT_QPA_PLATFORM=offscreen unless set)
//
// Every round runs the channel window in front (the active window, as when the user reads the
// channel) and behind (the status window active, as when a busy channel scrolls while the user
// types elsewhere: unread counts, the joined list and attention are then paid for).
//
// Each plain run is followed by one over TLS (the server speaks TLS 1.3 with a self-signed
// certificate that the installation has pinned), so the two see the same state of the machine;
// the TLS median must stay within 1.5 times the plain one.
// --log (or QUIB_BENCH_LOG=1): the chat log on, every channel line also written to the
// channel's file in the temporary installation's logs folder.
//
// Lines are 56 to 80 bytes with CR LF; every fourth carries colour, bold and underline codes,
// and every fourth (another one) Korean text.  The server runs on its own thread with blocking
// sockets, so the UI thread does nothing but what the program itself does.
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/channel/ChatLog.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/session/MainSock.h"
#include "core/app/QuibCore.h"
#include "support/RecordingPrompter.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TDebugStatus.h"

#include "BenchSupport.h"
#include "LoopbackFeed.h"
#include "MainWindowRun.h"

namespace {

using namespace quib;

constexpr const char* kChannel = "#flood";
constexpr const char* kNick = "bench";
constexpr double kTimeBudgetSeconds = 0.1;
constexpr double kMemoryBudgetMiB = 55;
constexpr double kTlsBudgetFactor = 1.5;

// The SHA-256 fingerprint of a PEM certificate as the program writes it ("AB:CD:...").
std::string fingerprintOf(const std::string& certFile) {
    FILE* file = std::fopen(certFile.c_str(), "r");
    if (!file) return {};
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!cert) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(cert, EVP_sha256(), md, &length);
    X509_free(cert);
    std::string text;
    char hex[4];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", md[i]);
        text += hex;
    }
    return text;
}

// The flood, handed to `write` in pieces of about 64 KB.
void makeFlood(int lines, const std::function<void(std::string_view)>& write) {
    const std::string korean = cp949::fromUtf8("안녕하세요 반갑습니다");
    std::string out;
    for (int i = 0; i < lines; ++i) {
        std::string line = ":nick" + std::to_string(i % 97) + "!u@10.0.0." +
                           std::to_string(i % 13) + " PRIVMSG " + kChannel + " :";
        if (i % 4 == 0)
            line +=
                "\x02"
                "bold\x02 \x03" +
                std::to_string(i % 16) +
                ",1colour\x03 \x1F"
                "under\x1F";
        else if (i % 4 == 2)
            line += korean;
        else
            line += "line " + std::to_string(i);
        const size_t total = 56 + size_t(i % 25);  // CR LF included
        if (line.size() + 2 < total) line.append(total - 2 - line.size(), '.');
        out += line;
        out += "\r\n";
        if (out.size() >= 64 * 1024) {
            write(out);
            out.clear();
        }
    }
    write(out);
}

// Counts the paints a pane's viewport receives, to show that the panes drew during the flood.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

OutputView* paneOf(QWidget* window, const char* name) {
    return window ? window->findChild<OutputView*>(QString::fromLatin1(name)) : nullptr;
}

// tlsFolder: "" for a plain run, else the folder of cert.pem and key.pem.
int runOnce(QApplication& app, const char* payloadPath, int lines, bool logging,
            const std::string& tlsFolder, bool channelInFront) {
    QTemporaryDir dir;
    AppPaths paths(dir.path());
    RecordingPrompter prompter;
    bench::FeedServer server;
    server.channel = kChannel;
    server.nick = kNick;
    server.payloadPath = payloadPath;
    if (!server.listener.open()) {
        std::fprintf(stderr, "no loopback listener\n");
        return 1;
    }
    struct ContextFree {
        SSL_CTX* ctx = nullptr;
        ~ContextFree() {
            if (ctx) SSL_CTX_free(ctx);
        }
    } context;
    if (!tlsFolder.empty()) {
        const std::string cert = tlsFolder + "/cert.pem";
        context.ctx = server.tls = bench::serverContext(cert, tlsFolder + "/key.pem");
        const std::string print = fingerprintOf(cert);
        if (!server.tls || print.empty()) {
            std::fprintf(stderr, "no TLS server context\n");
            return 1;
        }
        // Trusted as a user's "항상 허용" would: no question during the run.
        IniFile(paths.file("certs.ini"))
            .writeString("Pins", "127.0.0.1:" + std::to_string(server.listener.port), print);
    }

    auto form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(paths, prompter));
    form->show();
    // After show(): the connect dialog's load has set it from settings.ini by then.
    form->chatLog().setEnabled(logging);
    form->profile().useTls = !tlsFolder.empty();
    const int64_t hwmBeforeKiB = quib::bench::statusKiB("VmHWM:");

    // The channel window appears only with the JOIN; its pane is watched from then on.
    PaintCounter channelPaints, statusPaints;
    if (OutputView* log = paneOf(form->debugStatus(), "RichEdit1"))
        log->viewport()->installEventFilter(&statusPaints);
    bench::ChannelWindowPlace place(*form, kChannel, channelInFront);
    QObject::connect(&form->joinedChannels(), &JoinedChannelModel::selectedChanged, [&] {
        auto* w = bench::ChanFormFactory::formOf(form->mainSock()->Windows().findByName(kChannel));
        if (OutputView* pane = paneOf(w, "IRCScreen"))
            pane->viewport()->installEventFilter(&channelPaints);
    });
    if (!bench::feedMainWindow(app, *form, server)) return 1;
    const int64_t hwmKiB = quib::bench::statusKiB("VmHWM:");

    auto* window = bench::ChanFormFactory::formOf(form->mainSock()->Windows().findByName(kChannel));
    const int64_t channelLines = window ? window->channel().lines().lineCount() : 0;
    const int64_t statusLines = form->statusLog().lineCount();
    const bool shown = window && window->isVisible() && form->debugStatus()->isVisible();
    const bool inFront = window && window->isActiveWindow();
    std::printf("  peak memory %.1f MiB (VmHWM; %.1f MiB before connecting); resident now: "
                "%.1f MiB of the program's own, %.1f MiB of mapped files (libraries, fonts)\n",
                double(hwmKiB) / 1024.0, double(hwmBeforeKiB) / 1024.0,
                double(bench::statusKiB("RssAnon:")) / 1024.0,
                double(bench::statusKiB("RssFile:")) / 1024.0);
    std::printf("  private written memory now: %.1f MiB (Private_Dirty)\n",
                double(bench::rollupKiB("Private_Dirty:")) / 1024.0);
    std::printf("  channel pane %lld lines, status log %lld lines, both windows shown: %s, "
                "channel window %s\n",
                static_cast<long long>(channelLines), static_cast<long long>(statusLines),
                shown ? "yes" : "no", inFront ? "in front" : "behind");
    std::printf("  stored %.1f MB in the channel pane, %.1f MB in the status log (%lld lines "
                "kept of %lld)\n",
                window ? double(window->channel().lines().storageBytes()) / 1e6 : 0.0,
                double(form->statusLog().storageBytes()) / 1e6,
                static_cast<long long>(statusLines - form->statusLog().firstLine()),
                static_cast<long long>(statusLines));
    std::printf("  paints: %d of the channel pane, %d of the status log during the run\n",
                channelPaints.paints, statusPaints.paints);
    form->chatLog().flush();
    qint64 logBytes = 0;
    for (const QFileInfo& file : QDir(paths.logFolder()).entryInfoList(QDir::Files))
        logBytes += file.size();
    std::printf("  chat log %s, %.1f MB written\n", logging ? "on" : "off", double(logBytes) / 1e6);
    const bool everyLineKept = channelLines >= lines && statusLines >= lines && shown;
    if (!everyLineKept) std::printf("  LINES MISSING OR A WINDOW HIDDEN\n");
    if (inFront != channelInFront) std::printf("  THE CHANNEL WINDOW WAS NOT WHERE ASKED\n");
    std::printf("RESULT %.6f %lld %.6f\n", server.seconds(), static_cast<long long>(hwmKiB), server.cpuSeconds());
    return everyLineKept && inFront == channelInFront ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bool logging = qEnvironmentVariable("QUIB_BENCH_LOG") == "1";
    // bench_whole_path --once PAYLOAD lines [--log] [--tls FOLDER]: one run, by the parent
    if (argc > 3 && std::strcmp(argv[1], "--once") == 0) {
        QApplication app(argc, argv);
        std::string tlsFolder;
        bool channelInFront = true;
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "--log") == 0) logging = true;
            if (std::strcmp(argv[i], "--behind") == 0) channelInFront = false;
            if (std::strcmp(argv[i], "--tls") == 0 && i + 1 < argc) tlsFolder = argv[++i];
        }
        return runOnce(app, argv[2], std::max(1, std::atoi(argv[3])), logging, tlsFolder,
                       channelInFront);
    }
    int lines = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0)
            logging = true;
        else
            lines = std::max(1, std::atoi(argv[i]));
    }
    const bench::PayloadFile flood([lines](const auto& write) { makeFlood(lines, write); });
    std::printf("whole path, %d channel messages (%.1f MB) then PING, first byte to PONG%s\n",
                lines, double(flood.size()) / 1e6, logging ? ", chat log on" : "");
    QTemporaryDir tlsDir;
    const std::string tlsFolder = tlsDir.path().toStdString();
    const std::string makeCert =
        "openssl req -x509 -nodes -newkey rsa:2048 -days 2 -subj /CN=localhost -addext "
        "subjectAltName=IP:127.0.0.1 -keyout '" + tlsFolder + "/key.pem' -out '" + tlsFolder +
        "/cert.pem' >/dev/null 2>&1";
    if (!tlsDir.isValid() || std::system(makeCert.c_str()) != 0) {
        std::printf("could not make the test certificate\n");
        return 1;
    }
    const std::string extra = std::to_string(lines) + (logging ? " --log" : "");
    constexpr int kRuns = 5;
    std::vector<double> plain, tls, plainCpu, tlsCpu, plainPeak, tlsPeak, floor, stalls;
    std::vector<double> behind, behindCpu, behindPeak, behindStalls;
    for (int run = 0; run < kRuns; ++run) {
        double seconds = 0, peakKiB = 0, cpu = 0, stallMs = 0;
        if (!bench::runOnce(argv[0], flood.path(), extra, run == 0, seconds, peakKiB, cpu,
                            &stallMs)) {
            std::printf("plain run %d FAILED\n", run + 1);
            return 1;
        }
        plain.push_back(seconds);
        plainCpu.push_back(cpu);
        plainPeak.push_back(peakKiB / 1024.0);
        stalls.push_back(stallMs);
        if (!bench::runOnce(argv[0], flood.path(), extra + " --tls '" + tlsFolder + "'", false,
                            seconds, peakKiB, cpu)) {
            std::printf("TLS run %d FAILED\n", run + 1);
            return 1;
        }
        tls.push_back(seconds);
        tlsCpu.push_back(cpu);
        tlsPeak.push_back(peakKiB / 1024.0);
        if (!bench::runOnce(argv[0], flood.path(), extra + " --behind", run == 0, seconds,
                            peakKiB, cpu, &stallMs)) {
            std::printf("run %d with the channel window behind FAILED\n", run + 1);
            return 1;
        }
        behind.push_back(seconds);
        behindCpu.push_back(cpu);
        behindPeak.push_back(peakKiB / 1024.0);
        behindStalls.push_back(stallMs);
        floor.push_back(bench::floorSeconds(flood.path(), kChannel));
    }
    const auto p = bench::spreadOf(plain), t = bench::spreadOf(tls), f = bench::spreadOf(floor);
    const auto pc = bench::spreadOf(plainCpu), tc = bench::spreadOf(tlsCpu);
    const auto pm = bench::spreadOf(plainPeak), tm = bench::spreadOf(tlsPeak);
    const auto b = bench::spreadOf(behind), bc = bench::spreadOf(behindCpu);
    const auto bm = bench::spreadOf(behindPeak);
    std::printf("  plain, channel window in front  median %.4f s  (min %.4f, max %.4f; %d runs)   "
                "budget %.3f s: %s\n",
                p.median, p.min, p.max, kRuns, kTimeBudgetSeconds,
                p.median <= kTimeBudgetSeconds ? "met" : "MISSED");
    std::printf("  plain, channel window behind    median %.4f s  (min %.4f, max %.4f; cpu %.4f s; "
                "peak %.1f MiB)   budget %.3f s: %s\n",
                b.median, b.min, b.max, bc.median, bm.median, kTimeBudgetSeconds,
                b.median <= kTimeBudgetSeconds ? "met" : "MISSED");
    std::printf("  TLS      median %.4f s  (min %.4f, max %.4f)   TLS / plain %.2f, budget %.1f: "
                "%s\n",
                t.median, t.min, t.max, p.median > 0 ? t.median / p.median : 0.0,
                kTlsBudgetFactor, t.median <= kTlsBudgetFactor * p.median ? "met" : "MISSED");
    std::printf("  processor time median: plain %.4f s, TLS %.4f s (the TLS figure includes the "
                "test server's encryption, which runs in the same process)\n",
                pc.median, tc.median);
    std::printf("  floor    median %.4f s  (min %.4f, max %.4f)   plain / floor %.1f in front, "
                "%.1f behind\n",
                f.median, f.min, f.max, f.median > 0 ? p.median / f.median : 0.0,
                f.median > 0 ? b.median / f.median : 0.0);
    std::printf("  peak memory median: plain %.1f MiB, TLS %.1f MiB; budget %.0f MiB\n",
                pm.median, tm.median, kMemoryBudgetMiB);
    std::printf("  in front:");
    bench::printStalls(stalls);
    std::printf("  behind:  ");
    bench::printStalls(behindStalls);
    return 0;
}
