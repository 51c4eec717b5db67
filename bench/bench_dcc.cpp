// DCC file transfer at disk speed: a 1 GiB file on tmpfs sent by a DccSender and
// received by a DccReceiver in a second process over 127.0.0.1, with acknowledgements, checked
// identical afterwards; beside it the plain C reference sender and receiver (dccref) on the
// same file in the same run.  Prints MB/s (10^6 bytes), CPU seconds of each side and peak
// memory of each side, three runs each and the medians.
//
//   bench_dcc [--size BYTES] [--runs N] [--dccref PATH] [--windows]
//
// --windows: both sides are real transfer windows (TDCCSendForm, offscreen) instead of bare
// engines.
//
// Without --dccref, /tmp/dccref is used, built from ../shared/bench/dccref.c beside the source
// tree when it does not exist yet.
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccReceiver.h"
#include "core/dcc/DccSender.h"
#include "core/dcc/DccTransferView.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/IrcServer.h"
#include "core/platform/AppPaths.h"
#include "core/platform/IniFile.h"
#include "core/platform/Socket.h"
#include "support/RecordingPrompter.h"
#include "ui/dcc/TDCCSendForm.h"

using namespace quib;

namespace {

// The source and both copies are kept on /dev/shm, so the disk is never the limit. Each copy is
// removed before and after its run. main removes the source at its end, so makeSource reuses a
// source only when an earlier invocation stopped before that point.
const char* kSource = "/dev/shm/quib-bench-dcc-src.bin";
const char* kOurCopy = "/dev/shm/quib-bench-dcc-dst/bench.bin";
const char* kRefCopy = "/dev/shm/quib-bench-dcc-ref.bin";
// This is set from the raw argv in main before the application object exists. runOurs passes
// --windows on to the child, so both processes pick the same mode.
bool gWindows = false;

// Runs the loop until a transfer window has closed.
void runWindow(TDCCSendForm* form, const std::function<bool()>& start) {
    // The QPointer becomes null once the form is destroyed, and destroying it is what quits the
    // loop. So the delete below runs only for a form that still exists, for example when start()
    // returned false and the loop never ran.
    QPointer<TDCCSendForm> guard(form);
    form->show();
    QObject::connect(form, &QObject::destroyed, [] { QCoreApplication::quit(); });
    if (start()) QCoreApplication::exec();
    if (guard) delete guard.data();
}

// This sums user and system time of the whole process, seconds and microseconds kept apart. For
// example, utime 1 s 500000 µs plus stime 0 s 250000 µs gives 1.75. Callers subtract two readings,
// so setup before the first reading is left out.
double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// This stands in for the IRC connection. Outgoing lines are only collected in lines, the own nick
// is fixed, offers are not forwarded, and the local address is loopback (0x7F000001), so offers
// point at 127.0.0.1.
class QuietServer : public IrcServer {
public:
    void sendLine(std::string_view line) override { lines.emplace_back(line); }
    const std::string& OwnNick() const override { return nick_; }
    void StartDccOffer(const char*, const std::string&) override {}
    uint32_t localAddress() const override { return 0x7F000001; }
    std::vector<std::string> lines;

private:
    std::string nick_ = "bench";
};

// Counts what a window would be told, and stops the loop at the end.
class CountingView : public DccTransferView {
public:
    void showSending(const std::string&, uint64_t, const std::string&) override {}
    void showReceiving(const std::string&, uint64_t, const std::string&) override {}
    void stateChanged(TransferState) override {}
    // Every report is counted, and runReceiver prints the total as progress=.
    void progressChanged(uint64_t, uint64_t) override { ++progressReports; }
    void rateChanged(const std::string&, const std::string&) override {}
    void askHowToReceive(const DownloadOffer&) override {}
    void showProblem(const std::string&, const std::string&) override { ++problems; }
    // onEnd is optional. runReceiver sets it to quit the loop at once; runOurs sets it to quit
    // only once the child has also finished.
    void transferEnded(TransferEnd end) override {
        ended = true;
        result = end;
        if (onEnd) onEnd();
    }
    bool ended = false;
    // Cancelled is the starting value, so a transfer that never reports an end counts as failed.
    TransferEnd result = TransferEnd::Cancelled;
    uint64_t progressReports = 0;
    size_t problems = 0;
    std::function<void()> onEnd;
};

// The receiving side, in the child process: prints one line of figures.
int runReceiver(uint16_t port, uint64_t size, const QString& folder) {
    // A throwaway install folder gives the child its own settings.ini, apart from the parent's.
    QTemporaryDir install;
    AppPaths paths(install.path());
    IniFile settings(paths.settingsIni());
    // The folder comes from runOurs as the directory of kOurCopy, so with the offered name
    // bench.bin the file lands exactly at kOurCopy.
    settings.writeString("MyInfo", "Download", folder.toStdString() + "/");
    settings.writeInteger("MyInfo", "Resume", 1);
    // As the transfer windows do for every offer.
    const ReceivePolicy policy = readReceivePolicy(paths);
    QuietServer server;
    DccConnectionList connections;
    RecordingPrompter prompter;
    CountingView view;
    // Connection 1 is filled in as a received SEND offer. Address, port and size are text, as in
    // an offer line; 2130706433 is 0x7F000001 written in decimal. The id 1 is what the engine or
    // form below is given.
    DCCSock& r = connections.add(1);
    r.kind = "SEND";
    r.argument = "bench.bin";
    r.peerAddress = "2130706433";
    r.peerPort = std::to_string(port);
    r.sizeText = std::to_string(size);
    r.peerNick = "sender";
    // The clocks start after setup, so settings and the offer record are not timed.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (gWindows) {
        IgnoreList ignore(paths);
        auto* form = new TDCCSendForm({server, connections, paths, prompter, ignore}, 1,
                                      TDCCSendForm::Direction::Receive);
        runWindow(form, [form, &policy] { return form->receiver()->startReceive(policy); });
        // The window is gone with its engine: judge by the file.
        if (QFileInfo(folder + "/bench.bin").size() == qint64(size))
            view.result = TransferEnd::Completed;
    } else {
        // The loop runs only if startReceive succeeds. Otherwise view.result stays Cancelled and
        // the line below reports ok=0.
        DccReceiver engine({server, connections}, 1, view);
        view.onEnd = [] { QCoreApplication::quit(); };
        if (engine.startReceive(policy)) QCoreApplication::exec();
    }
    const double secs = double(wall.nsecsElapsed()) / 1e9;
    // This is the one line runOurs parses with field(). Each figure is name=value between spaces,
    // so names must stay distinct and values must hold no spaces. boxes adds the prompter's
    // messages to the problems shown. VmHWM is the peak resident size.
    std::printf("RECV ok=%d secs=%.3f cpu=%.2f peakKiB=%lld progress=%llu boxes=%zu\n",
                view.result == TransferEnd::Completed, secs, cpuSeconds() - cpu0,
                static_cast<long long>(bench::statusKiB("VmHWM:")),
                static_cast<unsigned long long>(view.progressReports),
                prompter.messages.size() + view.problems);
    // The exit status follows the same verdict as ok=.
    return view.result == TransferEnd::Completed ? 0 : 1;
}

// The sizes are compared first, so a short copy fails without being read. After that both files
// are read in matching 1 MiB chunks.
bool sameFiles(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    if (fa.size() != fb.size()) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        const qint64 na = fa.read(ba.data(), qint64(ba.size()));
        const qint64 nb = fb.read(bb.data(), qint64(bb.size()));
        if (na != nb) return false;
        // Here na equals nb. Zero means both files ended together, so they are identical. A
        // negative count means a read error, which returns false.
        if (na <= 0) return na == 0;
        if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    }
}

// Only the size is checked, not the content. The fixed seed makes the bytes the same whenever the
// file is written.
bool makeSource(uint64_t size) {
    if (QFileInfo(kSource).size() == qint64(size)) return true;
    QFile f(kSource);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (uint64_t done = 0; done < size;) {
        for (auto& b : block) {
            x = x * 1103515245u + 12345u;
            // char(x >> 16) keeps bits 16 to 23 of the state as the byte.
            b = char(x >> 16);
        }
        // The last block may be partial: a 1.5 MiB size writes 1 MiB and then 512 KiB.
        const qint64 n = qint64(std::min<uint64_t>(block.size(), size - done));
        if (f.write(block.data(), n) != n) return false;
        done += uint64_t(n);
    }
    return true;
}

// A run that fails early returns these defaults (zero and false).
struct Figures {
    double mbps = 0;
    double sendCpu = 0, recvCpu = 0;
    long long sendPeakKiB = 0, recvPeakKiB = 0;
    bool identical = false;
};

// This returns the value of the first space-separated part that begins with name=, or -1 when
// there is none. For example, field("RECV ok=1 secs=2.5", "secs") gives 2.5. Because "=" is
// appended, asking for "cpu" does not match "cpu%=".
double field(const QString& line, const QString& name) {
    for (const QString& part : line.split(' '))
        if (part.startsWith(name + "=")) return part.mid(name.size() + 1).toDouble();
    return -1;
}

// Our engines: this process sends, a child process receives.
Figures runOurs(const QString& self, uint64_t size) {
    Figures f;
    QDir().mkpath(QFileInfo(kOurCopy).path());
    // This keeps a copy from an earlier run from being judged as this run's result.
    QFile::remove(kOurCopy);
    QTemporaryDir install;
    AppPaths paths(install.path());
    QuietServer server;
    DccConnectionList connections;
    RecordingPrompter prompter;
    CountingView view;
    DCCSock& r = connections.add(1);
    r.kind = "SSND";
    r.peerNick = "receiver";
    // CPU is read before the child starts. The receiver's CPU comes from its own printed line, not
    // from this process.
    const double cpu0 = cpuSeconds();
    QProcess child;
    // The child's stderr passes through to ours. Its stdout is kept, so its RECV line can be read
    // after it exits.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child can start only once the sender listens, because the port is known only then. The
    // arguments match what main reads as args[2] to args[4].
    auto startChild = [&](uint16_t port) {
        QStringList args{"--recv", QString::number(port), QString::number(size),
                         QFileInfo(kOurCopy).path()};
        if (gWindows) args << "--windows";
        child.start(self, args);
    };
    if (gWindows) {
        // The window quits the loop when it closes; the child is awaited afterwards.
        IgnoreList ignore(paths);
        auto* form = new TDCCSendForm({server, connections, paths, prompter, ignore}, 1,
                                      TDCCSendForm::Direction::Send);
        runWindow(form, [&] {
            if (!form->sender()->startSend(kSource)) return false;
            startChild(form->sender()->listenPort());
            return true;
        });
        // The child is awaited for up to 120 s before its output is read.
        child.waitForFinished(120000);
        view.result = TransferEnd::Completed;  // judged by the child and the file
    } else {
        DccSender engine({server, connections}, 1, view);
        if (!engine.startSend(kSource)) {
            std::printf("sender failed to offer (%zu boxes)\n", view.problems);
            return f;
        }
        // Each handler quits only if the other event has already happened. So exec() returns after
        // both the sender's end and the child's exit, in either order.
        bool childDone = false;
        QObject::connect(&child, &QProcess::finished, [&] {
            childDone = true;
            if (view.ended) QCoreApplication::quit();
        });
        view.onEnd = [&] {
            if (childDone) QCoreApplication::quit();
        };
        startChild(engine.listenPort());
        QCoreApplication::exec();
    }
    // VmHWM is the peak since this process started. Later runs therefore report at least the peak
    // of earlier ones.
    f.sendCpu = cpuSeconds() - cpu0;
    f.sendPeakKiB = bench::statusKiB("VmHWM:");
    const QString line = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    const double secs = field(line, "secs");
    // The rate uses the receiver's own wall time. For example, 1073741824 bytes in 0.8 s gives
    // 1342.2 MB/s. A missing secs reads as -1, which gives 0.
    f.mbps = secs > 0 ? double(size) / secs / 1e6 : 0;
    f.recvCpu = field(line, "cpu");
    f.recvPeakKiB = (long long)field(line, "peakKiB");
    f.identical = view.result == TransferEnd::Completed && field(line, "ok") == 1 &&
                  sameFiles(kSource, kOurCopy);
    if (!f.identical)
        std::printf("  our run failed: sender end %d, child: %s\n", int(view.result),
                    qPrintable(line));
    QFile::remove(kOurCopy);
    return f;
}

// The reference pair on a free port.
Figures runReference(const QString& dccref, uint64_t size) {
    // The peak-memory fields are never filled for the reference pair and stay 0.
    Figures f;
    QFile::remove(kRefCopy);
    // Binding port 0 on loopback lets the system pick a free port. The probe socket is closed at
    // the end of the block, so dccref can bind that port.
    uint16_t port = 0;
    {
        Socket probe;
        probe.bindTo(0x7F000001, 0);
        port = probe.localPort();
    }
    QProcess sender, receiver;
    sender.start(dccref, {"send", QString::number(port), kSource});
    // The receiver starts only after the sender has printed its first line. If nothing arrives
    // within 10 s, the default Figures are returned.
    if (!sender.waitForReadyRead(10000)) return f;
    // Discarding this line leaves only the result line in the sender's output for later.
    sender.readLine();  // the OFFER line
    receiver.start(dccref, {"recv", QString::number(port), kRefCopy, QString::number(size)});
    receiver.waitForFinished(120000);
    sender.waitForFinished(120000);
    // "role bytes=.. secs=.. MBps=.. user=.. sys=.. cpu%=.."
    const QString s = QString::fromLatin1(sender.readAllStandardOutput()).trimmed();
    const QString r = QString::fromLatin1(receiver.readAllStandardOutput()).trimmed();
    f.mbps = field(r, "MBps");
    f.sendCpu = field(s, "user") + field(s, "sys");
    f.recvCpu = field(r, "user") + field(r, "sys");
    f.identical = sameFiles(kSource, kRefCopy);
    QFile::remove(kRefCopy);
    return f;
}

// The reference program: the given path, or the default one built from its source when it is
// not there yet; empty when there is none (the comparison is then left out).
QString findReference(const QString& path, bool explicitPath) {
    // Any executable path is used as it is. An explicit path that is not executable gives an empty
    // result without building anything.
    if (QFileInfo(path).isExecutable()) return path;
    if (explicitPath) return {};
    const QString source = QStringLiteral(QUIB_SOURCE_DIR "/../shared/bench/dccref.c");
    if (!QFileInfo::exists(source)) return {};
    std::printf("building %s from %s\n", qPrintable(path), qPrintable(source));
    // cc's exit status decides: any nonzero status leaves the comparison out.
    if (QProcess::execute("cc", {"-O2", "-o", path, source}) != 0) return {};
    return path;
}

// v is taken by value, so sorting leaves the caller's vector untouched. For even counts this picks
// the upper middle, so {1,2,3,4} gives 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // --windows decides whether QApplication or QCoreApplication is built, so it is read from argv
    // before either exists.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--windows") gWindows = true;
    // The platform must be set before QApplication is constructed.
    if (gWindows && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        gWindows ? std::make_unique<QApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    const QStringList args = app.arguments();
    // This is the child mode: runOurs starts this same executable with --recv, the port, the size
    // and the folder.
    if (args.size() >= 5 && args[1] == "--recv")
        return runReceiver(uint16_t(args[2].toUInt()), args[3].toULongLong(), args[4]);

    uint64_t size = uint64_t(1) << 30;
    int runs = 3;
    QString dccref = "/tmp/dccref";
    bool explicitReference = false;
    // The bound i + 1 means an option given last without a value is ignored. The values are not
    // checked, so --runs 0 prints no runs and a median of 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--size") size = args[i + 1].toULongLong();
        if (args[i] == "--runs") runs = args[i + 1].toInt();
        if (args[i] == "--dccref") {
            dccref = args[i + 1];
            explicitReference = true;
        }
    }
    if (!makeSource(size)) {
        std::printf("cannot write %s\n", kSource);
        return 1;
    }
    dccref = findReference(dccref, explicitReference);
    std::printf("DCC transfer of %llu bytes on /dev/shm over 127.0.0.1, %d runs%s\n",
                static_cast<unsigned long long>(size), runs,
                gWindows ? ", through two transfer windows" : "");
    std::vector<double> ours, reference;
    bool allIdentical = true;
    for (int run = 1; run <= runs; ++run) {
        const Figures o = runOurs(app.applicationFilePath(), size);
        std::printf(
            "run %d  quib:   %7.1f MB/s  cpu send %.2f s recv %.2f s  peak send %lld KiB "
            "recv %lld KiB  %s\n",
            run, o.mbps, o.sendCpu, o.recvCpu, o.sendPeakKiB, o.recvPeakKiB,
            o.identical ? "identical" : "DIFFERENT");
        ours.push_back(o.mbps);
        // Only our own runs decide the exit status. Reference results are printed but never change
        // it.
        allIdentical = allIdentical && o.identical;
        if (!dccref.isEmpty()) {
            const Figures r = runReference(dccref, size);
            std::printf("run %d  dccref: %7.1f MB/s  cpu send %.2f s recv %.2f s  %s\n", run,
                        r.mbps, r.sendCpu, r.recvCpu, r.identical ? "identical" : "DIFFERENT");
            reference.push_back(r.mbps);
        }
    }
    const double m = median(ours);
    // The budgets are printed, not enforced.
    std::printf("median quib %.1f MB/s (budget >= 1000)", m);
    if (!reference.empty()) {
        const double ref = median(reference);
        std::printf(", dccref %.1f MB/s, ratio %.2f (budget >= 0.9)", ref, ref > 0 ? m / ref : 0);
    }
    std::printf("\n");
    QFile::remove(kSource);
    return allIdentical ? 0 : 1;
}
