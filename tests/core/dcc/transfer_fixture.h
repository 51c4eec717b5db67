#pragma once
// What the transfer tests share: a server that records the lines it is given (at a loopback
// address, which the offers carry), a window that records what the engine tells it (boxes
// included), a clock ticked by hand, and a temporary installation with a download folder.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTest>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccReceiver.h"
#include "core/dcc/DccSender.h"
#include "core/dcc/DccTransferView.h"
#include "core/dcc/DownloadOffer.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/dcc/TransferClock.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "support/RecordingIrcServer.h"
#include "support/TestApp.h"

namespace quib::test {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr const char* kLoopbackText = "2130706433";
constexpr int kWaitMs = 10000;

class RecordingView : public DccTransferView {
public:
    void showSending(const std::string& path, uint64_t size, const std::string& nick) override {
        shownName = path;
        shownSize = size;
        shownNick = nick;
    }
    void showReceiving(const std::string& name, uint64_t size, const std::string& nick) override {
        shownName = name;
        shownSize = size;
        shownNick = nick;
    }
    void stateChanged(TransferState state) override { states.push_back(state); }
    void progressChanged(uint64_t count, uint64_t total) override {
        progress.push_back({count, total});
    }
    void rateChanged(const std::string& rate, const std::string& left) override {
        rates.push_back({rate, left});
    }
    void askHowToReceive(const DownloadOffer& offer) override { asked = offer; }
    void showProblem(const std::string& text, const std::string& caption) override {
        problems.push_back({text, caption});
    }
    void transferEnded(TransferEnd end) override { ended = end; }

    struct Problem {
        std::string text;
        std::string caption;
    };

    std::string shownName;
    uint64_t shownSize = 0;
    std::string shownNick;
    std::vector<TransferState> states;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    std::vector<std::pair<std::string, std::string>> rates;
    std::optional<DownloadOffer> asked;
    std::vector<Problem> problems;
    std::optional<TransferEnd> ended;
};

// Ticks only when the engine has its timer running, as a real timer would.
class ManualClock : public TransferClock {
public:
    struct State {
        Tick tick;
        bool running[2] = {false, false};
    };
    explicit ManualClock(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void setTickHandler(Tick tick) override { state_->tick = std::move(tick); }
    void start(TransferTimer t) override { state_->running[int(t)] = true; }
    void stop(TransferTimer t) override { state_->running[int(t)] = false; }

private:
    std::shared_ptr<State> state_;
};

// A temporary installation: settings.ini and a download folder inside it.  The engines are
// handed a ReceivePolicy; settings.ini matters to the windows, which read it.
struct TransferPlace {
    TempInstall install;
    QString downloads = install.path("down");

    TransferPlace() {
        ensureApplication();
        QDir().mkpath(downloads);
        setDownloadFolder(downloads.toStdString());
    }
    void setDownloadFolder(const std::string& folder) {
        IniFile(install.paths().settingsIni()).writeString("MyInfo", "Download", folder + "/");
    }
    void setResume(int value) {
        IniFile(install.paths().settingsIni()).writeInteger("MyInfo", "Resume", value);
    }
    QString downloaded(const QString& name) const { return downloads + "/" + name; }
    ReceivePolicy policy(ExistingFile existing) const {
        return {downloads.toStdString() + "/", existing};
    }
};

// One engine (DccSender or DccReceiver) with its record, view and clock.
template <class Engine>
struct TransferRig {
    explicit TransferRig(DccPortRange ports = kFilePorts)
        : clock(std::make_shared<ManualClock::State>()) {
        DCCSock& r = connections.add(7);
        r.peerNick = "peer";
        const DccTransfer::Context context{server, connections};
        if constexpr (std::is_same_v<Engine, DccSender>)
            engine = std::make_unique<DccSender>(context, 7, view, ports,
                                                 std::make_unique<ManualClock>(clock));
        else
            engine = std::make_unique<DccReceiver>(context, 7, view,
                                                   std::make_unique<ManualClock>(clock));
    }
    DCCSock& record() { return *connections.findById(7); }
    // Fires a tick; false when the engine does not have that timer running.
    bool tick(TransferTimer t) {
        if (!clock->running[int(t)]) return false;
        clock->tick(t);
        return true;
    }
    bool waitEnded(int ms = kWaitMs) {
        return QTest::qWaitFor([this] { return view.ended.has_value(); }, ms);
    }

    RecordingIrcServer server{"me", kLoopback};
    DccConnectionList connections;
    RecordingView view;
    std::shared_ptr<ManualClock::State> clock;
    std::unique_ptr<Engine> engine;
};
using SendRig = TransferRig<DccSender>;
using ReceiveRig = TransferRig<DccReceiver>;

inline std::string patternBytes(size_t n, unsigned seed = 1) {
    std::string bytes(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char(x >> 16);
    }
    return bytes;
}

inline void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

inline std::string readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return std::string(all.constData(), size_t(all.size()));
}

inline std::string bigEndian(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The running totals in a stream of acknowledgements.
inline std::vector<uint32_t> acknowledgements(const std::string& bytes) {
    std::vector<uint32_t> totals;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        totals.push_back(uint32_t(uint8_t(bytes[i])) << 24 | uint32_t(uint8_t(bytes[i + 1])) << 16 |
                         uint32_t(uint8_t(bytes[i + 2])) << 8 | uint32_t(uint8_t(bytes[i + 3])));
    return totals;
}

}  // namespace quib::test
