// Many channels joined at once: packed into JOIN lines that fit, keys in step with channels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/irc/JoinLines.h"

namespace quib {
namespace {

using Channels = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

TEST(JoinLines, PacksChannelsWithTheirKeysInStep) {
    struct Case {
        const char* what;
        Channels channels;
        size_t listBytes;
        Lines lines;
    };
    const Case cases[] = {
        {"none", {}, JoinLines::kListBytes, {}},
        {"one", {{"#a", ""}}, JoinLines::kListBytes, {"JOIN #a"}},
        {"keys first, in step",
         {{"#a", ""}, {"#b", "kb"}, {"#c", ""}, {"#d", "kd"}},
         JoinLines::kListBytes,
         {"JOIN #b,#d,#a,#c kb,kd"}},
        // "#aaa"+"," = 5 bytes each; "#k"+"," and "key"+"," = 7: three fit in 15 bytes.
        {"split where the room ends",
         {{"#aaa", ""}, {"#bbb", ""}, {"#ccc", ""}, {"#k", "key"}, {"#ddd", ""}},
         15,
         {"JOIN #aaa,#bbb,#ccc", "JOIN #k,#ddd key"}},
        {"a name longer than the room goes alone",
         {{"#a", ""}, {std::string(40, 'x').insert(0, "#"), ""}, {"#b", ""}},
         20,
         {"JOIN #a", "JOIN #" + std::string(40, 'x'), "JOIN #b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JoinLines::pack(c.channels, c.listBytes), c.lines);
    }

    // Five hundred channels with keys: every line within 512 bytes with its CR LF, every
    // channel once, each key beside its channel's place.
    Channels many;
    for (int i = 0; i < 500; ++i)
        many.emplace_back("#channel" + std::to_string(i), i % 3 ? "" : "key" + std::to_string(i));
    size_t seen = 0;
    for (const std::string& line : JoinLines::pack(many)) {
        EXPECT_LE(line.size() + 2, 512u) << line;
        const size_t space = line.find(' ', 5);
        const std::string names = line.substr(5, space == std::string::npos ? space : space - 5);
        const std::string keys = space == std::string::npos ? "" : line.substr(space + 1);
        std::vector<std::string> nameList, keyList;
        for (size_t at = 0; at <= names.size();) {
            const size_t comma = std::min(names.find(',', at), names.size());
            nameList.push_back(names.substr(at, comma - at));
            at = comma + 1;
        }
        for (size_t at = 0; !keys.empty() && at <= keys.size();) {
            const size_t comma = std::min(keys.find(',', at), keys.size());
            keyList.push_back(keys.substr(at, comma - at));
            at = comma + 1;
        }
        for (size_t k = 0; k < keyList.size(); ++k)
            EXPECT_EQ("key" + nameList[k].substr(8), keyList[k]);
        seen += nameList.size();
    }
    EXPECT_EQ(seen, 500u);
}

}  // namespace
}  // namespace quib
