// Server bytes through the whole receiving side: line cutting, parsing and every handler, into
// the channels' state with recording windows.  After each input: every window is a channel,
// the windows stay within their bound, every joined channel is listed once, no member is
// listed twice, ban lists are bounded and no box waits for the user.  Before that, the same bytes through the line cutter alone: stopped
// and resumed (a read slice spent) it hands on exactly what an uninterrupted cut does.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/lists/ChannelListModel.h"
#include "core/platform/AppPaths.h"
#include "core/irc/LineSplitter.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/RecordingPrompter.h"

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

// Every line and drop the cutter hands on, cutting `bytes` in reads of `chunk`; with `stopEvery`
// it stops after every that many lines and resumes only before the next read (and at the end).
std::vector<std::string> cut(quib::LineSplitter::LineEnd end, quib::LineSplitter::Overlong overlong,
                             const char* bytes, size_t size, size_t chunk, size_t stopEvery) {
    using quib::LineSplitter;
    std::vector<std::string> out;
    LineSplitter* self = nullptr;
    size_t handed = 0;
    LineSplitter splitter(end, overlong, 64,
                          {[&](std::string_view line) {
                               out.emplace_back(line);
                               if (stopEvery != 0 && ++handed % stopEvery == 0) self->stop();
                           },
                           [&](size_t dropped) { out.push_back("<" + std::to_string(dropped)); }});
    self = &splitter;
    for (size_t at = 0; at < size; at += chunk) {
        splitter.resume();
        splitter.feed(bytes + at, std::min(chunk, size - at));
    }
    splitter.finish();  // takes what still waits, however often it stops
    return out;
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
    const size_t stopEvery = size < 2 ? 1 : size_t(uint8_t(bytes[1]) % 4) + 1;
    for (auto [end, overlong] :
         {std::pair{LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop},
          std::pair{LineSplitter::LineEnd::Lf, LineSplitter::Overlong::Deliver}})
        FUZZ_CHECK(cut(end, overlong, bytes, size, chunk, stopEvery) ==
                   cut(end, overlong, bytes, size, chunk, 0));
    for (size_t at = 0; at < size; at += chunk)
        sock.SplitLines(bytes + at, std::min(chunk, size - at));

    // Joined channels are listed once each; past the window bound they have no window.
    std::set<std::string> rows;
    for (int row = 0; row < joined.count(); ++row) FUZZ_CHECK(rows.insert(joined.at(row)).second);
    FUZZ_CHECK(sock.Windows().size() <= ServerHandlers::kMaxChannelWindows);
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
