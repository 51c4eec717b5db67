// Memory of the program just started and left alone: the real program, freshly installed (its
// folder holds nothing but the executable, so it starts with the main and the status window and
// no settings), beside the floor, a Qt Widgets program that shows one Korean label.  Each is
// started anew and read from /proc once its resident memory has stopped moving; the two take
// turns, median of five each.
//
//   bench_start [runs]   (QT_QPA_PLATFORM=offscreen unless a display is set)
//
// Figures are in MiB (/proc's kB are KiB); the budget is 38 MB.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackFeed.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr double kBudgetMiB = 38e6 / (1024.0 * 1024.0);

// A field of /proc/PID/<file> in KiB; -1 when the process or the field is gone.
long long procKiB(pid_t pid, const char* file, const char* key) {
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct Reading {
    double residentMiB = -1;
    double privateDirtyMiB = -1;
};

// Starts `argv`, waits until its resident memory has moved by less than 64 KiB for a second
// (at least two seconds after the start, at most twenty), reads it and ends the process.
Reading startAndRead(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};

    const auto start = std::chrono::steady_clock::now();
    long long settled = -1;
    auto settledSince = start;
    Reading reading;
    while (std::chrono::steady_clock::now() - start < 20s) {
        std::this_thread::sleep_for(100ms);
        const long long rss = procKiB(pid, "status", "VmRSS:");
        if (rss < 0) break;
        const auto now = std::chrono::steady_clock::now();
        if (settled < 0 || std::llabs(rss - settled) > 64) {
            settled = rss;
            settledSince = now;
        } else if (now - start >= 2s && now - settledSince >= 1s) {
            reading.residentMiB = double(rss) / 1024.0;
            reading.privateDirtyMiB =
                double(procKiB(pid, "smaps_rollup", "Private_Dirty:")) / 1024.0;
            break;
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return reading;
}

int showFloor(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("닉네임: 접속됨 채널이름 인원수 토픽"));
    label.resize(400, 300);
    label.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return showFloor(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // A fresh installation: the executable alone in a folder of its own, which it takes for
    // its settings.  A hard link keeps the copy's pages those of the built file.
    QTemporaryDir folder;
    const std::string program = QDir(folder.path()).filePath(QStringLiteral("quib")).toStdString();
    if (::link(QUIB_PROGRAM, program.c_str()) != 0 &&
        !QFile::copy(QStringLiteral(QUIB_PROGRAM), QString::fromStdString(program))) {
        std::printf("cannot place %s in %s\n", QUIB_PROGRAM, qPrintable(folder.path()));
        return 1;
    }
    const std::string settings =
        QDir(folder.path()).filePath(QStringLiteral("settings.ini")).toStdString();

    std::vector<double> resident, dirty, floorResident;
    for (int run = 0; run < runs; ++run) {
        std::remove(settings.c_str());
        const Reading p = startAndRead({program});
        const Reading f = startAndRead({"/proc/self/exe", "--floor"});
        if (p.residentMiB < 0 || f.residentMiB < 0) {
            std::printf("run %d: a process ended or never settled\n", run + 1);
            return 1;
        }
        resident.push_back(p.residentMiB);
        dirty.push_back(p.privateDirtyMiB);
        floorResident.push_back(f.residentMiB);
    }
    const auto r = quib::bench::spreadOf(resident), d = quib::bench::spreadOf(dirty),
               f = quib::bench::spreadOf(floorResident);
    std::printf("idle after start, fresh installation (main and status window shown)\n");
    std::printf(
        "  program  resident median %.1f MiB (min %.1f, max %.1f; %d runs)   budget 38 MB "
        "(%.1f MiB): %s\n",
        r.median, r.min, r.max, runs, kBudgetMiB, r.median <= kBudgetMiB ? "met" : "MISSED");
    std::printf("  program  private written memory median %.1f MiB (min %.1f, max %.1f)\n",
                d.median, d.min, d.max);
    std::printf(
        "  floor    resident median %.1f MiB (min %.1f, max %.1f)   program - floor %.1f "
        "MiB\n",
        f.median, f.min, f.max, r.median - f.median);
    return 0;
}
