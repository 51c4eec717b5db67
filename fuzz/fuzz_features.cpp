// A server's 005 (RPL_ISUPPORT) lines, one per input line, applied in turn to the server's
// features and to a member list holding every kind of status, as a server that changes its
// statuses mid-connection makes them.  A line starting with "N " is a names reply's entries
// instead, and one starting with "M " a member's mode ("M nick +o").  After every line: the
// statuses are as many letters as symbols, none twice and at most 16; channel prefixes are
// symbols; a mode letter's kind is one of the four; a channel limit, when there is one, is
// positive and never fewer channels count towards it than none nor more than are joined;
// folding a name keeps its length and is stable; every member is found by its own nick.
#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/channel/NickListModel.h"
#include "core/irc/ParsedLine.h"
#include "core/irc/ServerFeatures.h"

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_features";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        if (space != 0) out.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return out;
}

// `changed`: a 005 was just applied; the kind of every mode letter is looked at only then (it
// is what most of the time of a run would otherwise go to).
void checkFeatures(const quib::ServerFeatures& features, const std::vector<std::string>& joined,
                   bool changed) {
    const quib::MemberPrefixes& prefixes = features.prefixes();
    FUZZ_CHECK(prefixes.modes.size() == prefixes.symbols.size());
    FUZZ_CHECK(prefixes.modes.size() <= 16);
    for (size_t i = 0; i < prefixes.modes.size(); ++i) {
        FUZZ_CHECK(prefixes.rankOfMode(prefixes.modes[i]) == i);
        FUZZ_CHECK(prefixes.rankOfSymbol(prefixes.symbols[i]) == i);
    }
    FUZZ_CHECK(features.chanTypes().size() <= 16);
    for (char c : features.chanTypes()) FUZZ_CHECK(c > ' ' && c < 0x7F && c != ',' && c != ':');
    if (changed) {
        for (int letter = 0; letter < 256; ++letter) {
            const char kind = features.modeKind(char(letter));
            FUZZ_CHECK(kind == 0 || (kind >= 'A' && kind <= 'D'));
        }
    }
    for (const std::string& channel : joined) {
        if (const std::optional<int> limit = features.channelLimit(channel)) FUZZ_CHECK(*limit > 0);
        const int counted = features.channelsCounted(channel, joined);
        FUZZ_CHECK(counted >= 0 && size_t(counted) <= joined.size());
    }
    if (const auto length = features.nickLength()) FUZZ_CHECK(*length > 0);
    if (const auto length = features.topicLength()) FUZZ_CHECK(*length > 0);
    FUZZ_CHECK(features.network().find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    for (const std::string& name : joined) {
        const std::string folded = features.names().fold(name);
        FUZZ_CHECK(folded.size() == name.size());
        FUZZ_CHECK(features.names().fold(folded) == folded);
        FUZZ_CHECK(features.names().equal(name, folded));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    ensureApplication();
    ServerFeatures features;
    NickListModel members;
    const std::vector<std::string> joined = {"#c", "&local", "+modeless", "!safe", "#C[]~",
                                             "#c{}^", "x"};
    std::vector<char> work(FieldCapacity::WorkCopy);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool changed = false;
        if (line.substr(0, 2) == "N ") {
            std::vector<NickListModel::Entry> entries;
            for (std::string_view word : words(line.substr(2)))
                entries.push_back(NickListModel::entryOfName(word, features.prefixes()));
            members.addMany(std::move(entries));
        } else if (line.substr(0, 2) == "M ") {
            const std::vector<std::string_view> parts = words(line.substr(2));
            if (parts.size() >= 2) members.applyMode(parts[0], parts[1]);
        } else {
            const std::string wire = ":irc.test 005 me " + std::string(line) + " :are supported\r\n";
            ParsedLine parsed;
            changed = parseLine(wire, work.data(), parsed) && features.apply(parsed);
            if (changed) members.setRules(features.memberRules());
        }
        checkFeatures(features, joined, changed);
        for (int row = 0; row < members.size(); ++row) {
            FUZZ_CHECK(members.find(members.nickAt(row)) >= 0 || members.nickAt(row).empty());
            for (char status : members.statusesAt(row)) (void)status;
            (void)members.data(members.index(row, 0), Qt::DisplayRole);
        }
    }
    return 0;
}
