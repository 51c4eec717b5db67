#pragma once
// Small pieces the benchmark programs share.
#include <QFile>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/channel/ChannelWindowList.h"
#include "ui/channel/ChannelContext.h"
#include "ui/channel/TChanForm.h"

namespace quib::bench {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline int64_t statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A field of /proc/self/smaps_rollup in KiB ("Private_Dirty:": the memory the process wrote
// itself, heap and own data, without the libraries and fonts it shares); -1 when unreadable.
inline int64_t rollupKiB(const char* key) {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = rollup.readLine(); !line.isEmpty(); line = rollup.readLine())
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

inline int64_t residentKiB() {
    return statusKiB("VmRSS:");
}

// Real channel windows for a MainSock built in a benchmark (set mainSock before the first join).
class ChanFormFactory : public ChannelWindowFactory {
public:
    ChanFormFactory(const AppPaths& paths, Prompter& prompter)
        : paths_(paths), prompter_(prompter) {}
    IrcServer* server = nullptr;
    std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) override {
        return std::make_unique<TChanForm>(channel, ChannelContext{*server, paths_, prompter_, {}});
    }
    // The window of a channel the registry holds.
    static TChanForm* formOf(Channel* channel) {
        return channel ? static_cast<TChanForm*>(channel->view.get()) : nullptr;
    }

private:
    const AppPaths& paths_;
    Prompter& prompter_;
};

}  // namespace quib::bench
