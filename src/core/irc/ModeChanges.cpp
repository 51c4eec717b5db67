#include "core/irc/ModeChanges.h"

#include "core/irc/ServerFeatures.h"

namespace quib {

namespace {

// The flags a channel window shows.
constexpr std::string_view kShownFlags = "psmnti";

}  // namespace

std::vector<ModeChange> ModeChanges::of(std::string_view letters,
                                        const std::vector<std::string_view>& arguments,
                                        const ServerFeatures& features) {
    std::vector<ModeChange> changes;
    size_t withArgument = 0;
    size_t flags = 0;
    const bool anyArgument = !arguments.empty();
    auto take = [&](bool adding, char letter, ModeChange::Kind kind) {
        if (withArgument >= kMaxArguments) return;
        const std::string_view argument =
            withArgument < arguments.size() ? arguments[withArgument] : std::string_view();
        ++withArgument;
        changes.push_back({adding, letter, kind, argument});
    };
    auto flag = [&](bool adding, char letter, ModeChange::Kind kind) {
        if (flags >= kMaxFlags) return;
        ++flags;
        changes.push_back({adding, letter, kind, {}});
    };

    bool adding = true;
    for (char letter : letters) {
        if (letter == '+' || letter == '-') {
            adding = letter == '+';
            continue;
        }
        // Which letters take an argument is the server's to say: a member status always, a
        // list mode (a ban) and a key always, a limit only when set.
        if (features.prefixes().rankOfMode(letter) != MemberPrefixes::npos) {
            take(adding, letter, ModeChange::Kind::Member);
            continue;
        }
        if (letter == 'l') {
            // A server that sends "+l" without any argument at all is read as taking it.
            if (adding && anyArgument)
                take(true, 'l', ModeChange::Kind::Limit);
            else
                flag(false, 'l', ModeChange::Kind::Limit);
            continue;
        }
        const char kind = features.modeKind(letter);
        if (kind == 'A' || kind == 'B' || (kind == 'C' && adding)) {
            const ModeChange::Kind what = letter == 'k' ? ModeChange::Kind::Key
                                          : kind == 'A' ? ModeChange::Kind::List
                                                        : ModeChange::Kind::Setting;
            take(adding, letter, what);
        } else if (kShownFlags.find(letter) != std::string_view::npos) {
            flag(adding, letter, ModeChange::Kind::Flag);
        }
    }
    return changes;
}

}  // namespace quib
