// Server bytes through the whole receiving side: line cutting, parsing and every handler, into
// the channels' state with recording windows.  After each input: every window is a channel,
// every joined-list row is one window, no member is listed twice, ban lists are bounded and no
// box waits for the user.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/lists/ChannelListModel.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Prompter.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"

namespace {

QTemporaryDir& folder() {
    static int argc = 1;
    static char name[] = "fuzz_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    return dir;
}

bool isChannelName(const std::string& name) {
    return !name.empty() && std::string("#&+!").find(name[0]) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    const quib::AppPaths paths(folder().path());
    ConnectionProfile profile;
    profile.nickName = "me";
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    test::FakeChannelWindowFactory windows;
    ChannelListModel channelList;
    MainSock sock({profile, paths, prompter, statusLog, joined, windows, nullptr, &channelList});

    const std::string start = ":irc.test 001 me :Welcome\r\n:me!u@h JOIN :#c\r\n";
    sock.SplitLines(start.data(), start.size());
    channelList.request(sock);  // a LIST of ours is open: listing replies fill the list
    // The first byte chooses how the rest arrives: in one read or in reads of that size.
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t chunk = size == 0 ? 1 : size_t(uint8_t(bytes[0])) + 1;
    for (size_t at = 0; at < size; at += chunk)
        sock.SplitLines(bytes + at, std::min(chunk, size - at));

    std::set<std::string> rows;
    for (int row = 0; row < joined.count(); ++row) {
        FUZZ_CHECK(rows.insert(joined.at(row)).second);
        FUZZ_CHECK(sock.Windows().findByName(joined.at(row)) != nullptr);
    }
    sock.Windows().forEach([](Channel& channel) {
        FUZZ_CHECK(isChannelName(channel.state.name()));
        FUZZ_CHECK(channel.state.bans().size() <= ChannelState::kMaxBans);
        const NickListModel& members = channel.state.members();
        for (int row = 0; row < members.size(); ++row)
            FUZZ_CHECK(members.find(members.nickAt(row)) == row || members.nickAt(row).empty());
    });
    FUZZ_CHECK(channelList.total() <= ChannelListModel::kMaxEntries);
    FUZZ_CHECK(size_t(channelList.rowCount()) <= channelList.total());
    for (int row = 0; row < channelList.rowCount(); ++row) {
        const ChannelListModel::Entry& entry = channelList.entryAt(row);
        FUZZ_CHECK(!entry.name.empty() && entry.name.size() <= ChannelListModel::kMaxNameBytes);
        FUZZ_CHECK(entry.topic.size() <= ChannelListModel::kMaxTopicBytes);
        for (int column = 0; column < ChannelListModel::ColumnCount; ++column)
            channelList.data(channelList.index(row, column), Qt::DisplayRole);
    }
    channelList.sort(ChannelListModel::TopicColumn, Qt::DescendingOrder);
    FUZZ_CHECK(prompter.messages.empty());
    return 0;
}
