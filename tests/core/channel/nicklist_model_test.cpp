// The member list of a channel: status changes, lookup and order.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <functional>
#include <set>

#include "core/channel/NickListModel.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"

namespace quib {
namespace {

// Reads the captions row by row through size() and at(), so a test compares the shown order with
// the status sign included.
std::vector<std::string> captions(const NickListModel& model) {
    std::vector<std::string> out;
    for (int row = 0; row < model.size(); ++row) out.push_back(model.at(row).caption);
    return out;
}

TEST(NickListModel, MemberModeChangesFollowTheStatusTable) {
    struct Case {
        const char* caption;
        Rank rank;
        const char* mode;
        const char* wantCaption;  // nullptr: the member is not listed and nothing changes
        Rank wantRank;
    };
    // Each row gives the caption and rank before the change, the mode, then the caption and rank
    // after it. The caption shows only the highest status, so +v on an operator gives OpVoice but
    // keeps "@". When the rank already lacks the status, the caption stays as given, as "@Bob"
    // with Rank::Plain and -o shows. "Bobby" is a different nick from "Bob", so applyMode finds no
    // member.
    const Case cases[] = {
        {"@Bob", Rank::Op, "+o", "@Bob", Rank::Op},
        {"@Bob", Rank::Op, "-o", "Bob", Rank::Plain},
        {"@Bob", Rank::Op, "+v", "@Bob", Rank::OpVoice},
        {"@Bob", Rank::Op, "-v", "@Bob", Rank::Op},
        // Giving a status again takes no other status away.
        {"@Bob", Rank::OpVoice, "+o", "@Bob", Rank::OpVoice},
        {"@Bob", Rank::OpVoice, "-o", "+Bob", Rank::Voice},
        {"@Bob", Rank::OpVoice, "+v", "@Bob", Rank::OpVoice},
        {"@Bob", Rank::OpVoice, "-v", "@Bob", Rank::Op},
        {"@Bob", Rank::Plain, "-o", "@Bob", Rank::Plain},
        {"+Bob", Rank::Voice, "+o", "@Bob", Rank::OpVoice},
        {"+Bob", Rank::Voice, "-o", "+Bob", Rank::Voice},
        {"+Bob", Rank::Voice, "+v", "+Bob", Rank::Voice},
        {"+Bob", Rank::Voice, "-v", "Bob", Rank::Plain},
        {"Bob", Rank::Plain, "+o", "@Bob", Rank::Op},
        {"Bob", Rank::Plain, "-o", "Bob", Rank::Plain},
        {"Bob", Rank::Plain, "+v", "+Bob", Rank::Voice},
        {"Bob", Rank::Plain, "-v", "Bob", Rank::Plain},
        {"Bobby", Rank::Plain, "+o", nullptr, Rank::Plain},
        {"Bobby", Rank::Plain, "-v", nullptr, Rank::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " rank " + std::to_string(int(c.rank)) + " " +
                     c.mode);
        NickListModel model;
        // The tester watches every change the model announces and aborts the test on the first
        // inconsistent signal.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Members sorting before and after Bob make any change of rank move a row across
        // neighbours rather than at an edge.
        model.add("@zed", Rank::Op);
        model.add("amy", Rank::Plain);
        model.add(c.caption, c.rank);
        model.add("zoe", Rank::Plain);

        // Lookup ignores case, so "bOB" finds "Bob"; the return value says whether a member was
        // found.
        EXPECT_EQ(model.applyMode("bOB", c.mode), c.wantCaption != nullptr);
        // find takes the bare nick, without a status sign.
        const int row = model.find("bob");
        if (c.wantCaption == nullptr) {
            EXPECT_EQ(row, -1);
            // The near match "Bobby" must keep its caption untouched.
            EXPECT_EQ(model.at(model.find("bobby")).caption, c.caption);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.at(row).caption, c.wantCaption);
        EXPECT_EQ(model.at(row).rank, c.wantRank);
        // The same rank must come out of data() under RankRole, as an int.
        EXPECT_EQ(model.data(model.index(row), NickListModel::RankRole).toInt(), int(c.wantRank));
        EXPECT_EQ(model.size(), 4);
        // A change to Bob leaves the count and the other members as they were.
        EXPECT_EQ(model.at(model.find("zed")).caption, "@zed");
    }
}

// A server with five statuses: names replies name several per member, each mode change gives
// or takes one and keeps the rest, the highest shows, and the order is by status then name.
TEST(NickListModel, EveryStatusOfTheServerIsKeptAndRanked) {
    // Mode letters pair with signs by position, q with ~, a with &, o with @, h with %, v with +,
    // and the first is the highest.
    const MemberPrefixes five{"qaohv", "~&@%+"};
    NickListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The second part of the rules is left at its default, so nick folding stays rfc1459.
    model.setRules({five, {}});
    std::vector<NickListModel::Entry> names;
    for (std::string_view word :
         {"+vic", "@+opv", "~&@%+all", "%half", "&adm", "~own", "zed", "@+!odd", "%+Half2!u@h"})
        names.push_back(NickListModel::entryOfName(word, five));
    model.replaceAll(std::move(names));
    // "!" is no status of this server: it stays part of the nick.
    EXPECT_EQ(captions(model), (std::vector<std::string>{"~all", "~own", "&adm", "@!odd", "@opv",
                                                         "%half", "%Half2", "+vic", "zed"}));
    // statusesAt lists every status a member holds, in the server's order, not in the order the
    // names reply wrote them.
    EXPECT_EQ(model.statusesAt(model.find("all")), "~&@%+");
    EXPECT_EQ(model.statusesAt(model.find("opv")), "@+");
    // A member holding @ and + maps onto Rank::OpVoice even under the five-status table.
    EXPECT_EQ(model.at(model.find("opv")).rank, Rank::OpVoice);

    struct Step {
        const char* nick;
        const char* mode;
        const char* caption;
        const char* statuses;
    };
    // Taking statuses from "all" one at a time shows the next highest each time. The unknown
    // letter x changes nothing on "vic". "+q" after "+h" gives "~%": statuses are kept in the
    // server's order.
    const Step steps[] = {
        {"all", "-q", "&all", "&@%+"}, {"all", "-a", "@all", "@%+"}, {"all", "-o", "%all", "%+"},
        {"all", "-h", "+all", "+"},    {"all", "-v", "all", ""},     {"zed", "+h", "%zed", "%"},
        {"zed", "+q", "~zed", "~%"},   {"zed", "-h", "~zed", "~"},   {"vic", "+x", "+vic", "+"},
        {"opv", "-v", "@opv", "@"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.nick) + " " + step.mode);
        EXPECT_TRUE(model.applyMode(step.nick, step.mode));
        const int row = model.find(step.nick);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.at(row).caption, step.caption);
        EXPECT_EQ(model.statusesAt(row), step.statuses);
        // StatusRole exposes the same string through data().
        EXPECT_EQ(model.data(model.index(row), NickListModel::StatusRole).toString().toStdString(),
                  step.statuses);
    }
    // "~zed" now sorts with "~own", and "all", with no status left, moves among the plain members.
    EXPECT_EQ(captions(model), (std::vector<std::string>{"~own", "~zed", "&adm", "@!odd", "@opv",
                                                         "%half", "%Half2", "+vic", "all"}));

    // The server names fewer statuses mid-connection: what it dropped goes, nothing breaks.
    model.setRules({{"ov", "@+"}, {}});
    EXPECT_EQ(captions(model), (std::vector<std::string>{"@!odd", "@opv", "+Half2", "+vic", "adm",
                                                         "all", "half", "own", "zed"}));
    EXPECT_EQ(model.find("~own"), -1);  // "~" is no status any more
    EXPECT_GE(model.find("own"), 0);
    // true here means only that the member was found, not that anything changed.
    EXPECT_TRUE(model.applyMode("own", "+q"));  // no such status now: nothing changes
    EXPECT_EQ(model.at(model.find("own")).caption, "own");
    EXPECT_TRUE(model.applyMode("own", "+o"));
    EXPECT_EQ(model.at(model.find("own")).caption, "@own");
}

TEST(NickListModel, NicksCompareByTheServersCaseMapping) {
    NickListModel model;
    model.add("[Bob]", Rank::Plain);
    model.add("x~", Rank::Plain);
    EXPECT_GE(model.find("{bob}"), 0);  // rfc1459 until the server says otherwise
    EXPECT_GE(model.find("X^"), 0);
    model.setRules({{}, {CaseMapping::StrictRfc1459, false}});
    EXPECT_GE(model.find("{BOB}"), 0);
    EXPECT_EQ(model.find("x^"), -1);
    model.setRules({{}, {CaseMapping::Ascii, false}});
    EXPECT_EQ(model.find("{bob}"), -1);
    EXPECT_GE(model.find("[BOB]"), 0);
    // Under ascii rules "[bob]" and "{bob}" are two members.
    model.add("{bob}", Rank::Plain);
    EXPECT_EQ(model.size(), 3);
    // Renaming "[bob]" onto the listed "{bob}" merges the two into one member, so the count drops
    // from 3 to 2.
    EXPECT_TRUE(model.rename("[bob]", "{BOB}"));
    EXPECT_EQ(model.size(), 2);
}

TEST(NickListModel, LookupIgnoresCaseAndMatchesTheStatusTag) {
    NickListModel model;
    model.addMany({{"@aLiCe", Rank::Op}, {"+Bob", Rank::Voice}, {"carol", Rank::Plain}});
    model.add("malice", Rank::Plain);

    EXPECT_EQ(model.at(model.find("ALICE")).caption, "@aLiCe");
    EXPECT_EQ(model.at(model.find("bob")).caption, "+Bob");
    // Lookup matches whole nicks only: "lice" does not find "malice".
    EXPECT_EQ(model.find("lice"), -1);
    EXPECT_TRUE(model.remove("ALICE"));
    EXPECT_EQ(model.find("alice"), -1);
    EXPECT_TRUE(model.rename("BOB", "dave"));
    // A rename keeps the member's status sign.
    EXPECT_EQ(model.at(model.find("DAVE")).caption, "+dave");
    // Both remove and rename report false when the nick is not listed.
    EXPECT_FALSE(model.remove("alice"));
    EXPECT_FALSE(model.rename("alice", "x"));
    // An empty nick matches no member.
    EXPECT_EQ(model.find(""), -1);
    EXPECT_EQ(captions(model), (std::vector<std::string>{"+dave", "carol", "malice"}));
}

// However often and in whatever case a server names a member, the member is listed once, as
// the latest mention says: a JOIN (add), a names reply (addMany, also one that names a nick
// twice), a rename onto a listed nick.
TEST(NickListModel, AMemberIsListedOnceAndTheLatestMentionWins) {
    struct Case {
        const char* name;
        std::function<void(NickListModel&)> edit;
        std::vector<std::string> want;
    };
    using Entries = std::vector<NickListModel::Entry>;
    const Case cases[] = {
        {"join of a listed member",
         [](NickListModel& m) {
             m.add("@alice", Rank::Op);
             // Each repeated add replaces the member, so the last plain join drops the earlier
             // "@".
             for (int i = 0; i < 50; ++i) m.add("Alice", Rank::Plain);
         },
         {"Alice"}},
        {"names replies repeated",
         [](NickListModel& m) {
             for (int i = 0; i < 20; ++i)
                 m.addMany(
                     Entries{{"@alice", Rank::Op}, {"+bob", Rank::Voice}, {"carol", Rank::Plain}});
         },
         {"@alice", "+bob", "carol"}},
        {"one reply naming a nick twice",
         [](NickListModel& m) {
             // Within one reply the later entry wins: "bob" is replaced by "@BOB", case included.
             m.addMany(Entries{{"bob", Rank::Plain}, {"@BOB", Rank::Op}, {"dave", Rank::Plain}});
         },
         {"@BOB", "dave"}},
        {"names reply after joins",
         [](NickListModel& m) {
             m.add("bob", Rank::Plain);
             m.add("carol", Rank::Plain);
             // addMany merges into the list instead of replacing it: "carol" stays, and "bob"
             // takes the reply's "+" status.
             m.addMany(Entries{{"+bob", Rank::Voice}, {"eve", Rank::Plain}});
         },
         {"+bob", "carol", "eve"}},
        {"rename onto a listed nick",
         [](NickListModel& m) {
             m.addMany(Entries{{"@bob", Rank::Op}, {"carol", Rank::Plain}});
             // The renamed member takes the listed nick's place, so the result is "BOB" without
             // the "@" of the old entry.
             m.rename("carol", "BOB");
         },
         {"BOB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NickListModel model;
        c.edit(model);
        EXPECT_EQ(captions(model), c.want);
    }
}

TEST(NickListModel, SortsPrefixedGroupsFirstAndNamesAlphabetically) {
    NickListModel model;
    model.addMany({{"eve", Rank::Plain}, {"+bob", Rank::Voice}, {"Dave", Rank::Plain}});
    model.add("carol", Rank::Plain);
    model.add("@alice", Rank::Op);
    model.addMany({{"Zack", Rank::Plain}, {"@Ann", Rank::Op}, {"bart", Rank::Plain}});

    const std::vector<std::string> got = captions(model);
    // The first three rows hold the members with a sign and the rest are plain.
    const std::vector<std::string> plain(got.begin() + 3, got.end());
    // A byte order would put "Dave" and "Zack" before "bart".
    EXPECT_EQ(plain, (std::vector<std::string>{"bart", "carol", "Dave", "eve", "Zack"}));
    const std::vector<std::string> prefixed(got.begin(), got.begin() + 3);
    // The test accepts the voice group either before or after the operators. Within the operators,
    // names still follow collation, so "@alice" comes before "@Ann".
    EXPECT_TRUE(prefixed == (std::vector<std::string>{"@alice", "@Ann", "+bob"}) ||
                prefixed == (std::vector<std::string>{"+bob", "@alice", "@Ann"}))
        << prefixed[0] << " " << prefixed[1] << " " << prefixed[2];
}

// Random edits with a model checker attached: every change must be announced correctly and the
// list must stay in order: by status, then by the collation of the nicks.
TEST(NickListModel, StaysOrderedAndConsistentUnderRandomEdits) {
    test::ensureApplication();
    NickListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The collation the model uses: the user's, or Korean under the bare C locale.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::Korean) : QLocale());
    // A fixed seed replays the same 600 edits on every run, so a reported step number can be
    // reproduced.
    QRandomGenerator random(20240601);
    // The names mix case, Korean, rfc1459 bracket characters, leading digits and punctuation, so
    // both folding and collation get exercised.
    const char* names[] = {"amy",  "Bob",  "carol", "dan", "Eve",   "frank", "gus", "hana",
                           "이나", "ivan", "Judy",  "kim", "[lee]", "mo_",   "nat", "Oz",
                           "_x",   "x|y",  "{z}",   "9lives", "`t", "^c",  "-d",  "가나"};
    const char* modes[] = {"+o", "-o", "+v", "-v"};
    auto anyName = [&] { return std::string(names[random.bounded(int(std::size(names)))]); };
    auto withPrefix = [&](std::string nick) {
        // Each caption gets "@", "+" or no sign, one third each.
        const int p = random.bounded(3);
        return p == 0 ? "@" + nick : p == 1 ? "+" + nick : nick;
    };

    // The nicks that must be listed, each once, folded.
    std::set<std::string> listed;
    // withPrefix only ever adds "@" or "+", so stripping one of them and folding yields the key
    // under which the model must hold a single member.
    auto keyOf = [](std::string caption) {
        if (!caption.empty() && (caption[0] == '@' || caption[0] == '+')) caption.erase(0, 1);
        return cp949::foldCase(caption);
    };
    for (int step = 0; step < 600; ++step) {
        switch (random.bounded(6)) {
            case 0: {
                // Names are written in UTF-8 and handed to the model as CP949 bytes, the encoding
                // its nicks are read back in below.
                std::string caption = cp949::fromUtf8(withPrefix(anyName()));
                const Rank rank = rankOfCaption(caption);
                listed.insert(keyOf(caption));
                model.add(caption, rank);
                break;
            }
            case 1: {
                std::vector<NickListModel::Entry> batch;
                const int count = random.bounded(8);
                for (int i = 0; i < count; ++i) {
                    std::string caption = cp949::fromUtf8(withPrefix(anyName()));
                    listed.insert(keyOf(caption));
                    batch.push_back({caption, rankOfCaption(caption)});
                }
                model.addMany(std::move(batch));
                break;
            }
            case 2: {
                const std::string nick = cp949::fromUtf8(anyName());
                // set::erase returns the count it removed, so remove must report true exactly when
                // the folded nick was in the reference set.
                EXPECT_EQ(model.remove(nick), listed.erase(keyOf(nick)) == 1);
                break;
            }
            case 3: {
                const std::string from = cp949::fromUtf8(anyName());
                const std::string to = cp949::fromUtf8(anyName());
                const bool wasListed = listed.count(keyOf(from)) == 1;
                // If "to" is already listed, inserting its key into the set merges the two, as the
                // model must do.
                EXPECT_EQ(model.rename(from, to), wasListed);
                if (wasListed) {
                    listed.erase(keyOf(from));
                    listed.insert(keyOf(to));
                }
                break;
            }
            case 4:
                // A mode change only alters statuses, so the reference set stays as it is and the
                // result goes unchecked.
                model.applyMode(cp949::fromUtf8(anyName()), modes[random.bounded(4)]);
                break;
            case 5:
                // The list is cleared on one step in twenty of this branch; otherwise one in six
                // replaces the whole list.
                if (random.bounded(20) == 0) {
                    model.clear();
                    listed.clear();
                } else if (random.bounded(6) == 0) {
                    // A whole names listing replaces the list.
                    std::vector<NickListModel::Entry> listing;
                    listed.clear();
                    // Up to 13 entries, which may repeat a nick; the repeats must collapse into
                    // one member.
                    for (int i = random.bounded(14); i > 0; --i) {
                        std::string caption = cp949::fromUtf8(withPrefix(anyName()));
                        listed.insert(keyOf(caption));
                        listing.push_back({caption, rankOfCaption(caption)});
                    }
                    model.replaceAll(std::move(listing));
                }
                break;
        }
        std::set<std::string> shown;
        for (int row = 0; row < model.size(); ++row) shown.insert(keyOf(model.at(row).caption));
        // After every step, no folded nick appears twice and the listed set matches the reference
        // exactly.
        ASSERT_EQ(model.size(), int(shown.size())) << "a nick listed twice at step " << step;
        ASSERT_EQ(shown, listed) << "step " << step;
        // Each row's nick must lead find back to that same row.
        for (int row = 0; row < model.size(); ++row)
            ASSERT_EQ(model.find(model.nickAt(row)), row) << "step " << step;
        // Operators, then voiced members, then the rest; each group by nick.
        auto group = [&](int row) {
            const char shown = model.at(row).caption[0];
            return shown == '@' ? 0 : shown == '+' ? 1 : 2;
        };
        for (int row = 1; row < model.size(); ++row) {
            ASSERT_LE(group(row - 1), group(row)) << "step " << step << " row " << row;
            // Order across a group boundary is already checked; nicks are compared only within a
            // group.
            if (group(row - 1) < group(row)) continue;
            // Nicks are decoded from CP949 and compared with the collator; a result of 0 allows
            // nicks that collate equal.
            ASSERT_LE(collator.compare(cp949::toUnicode(model.nickAt(row - 1)),
                                       cp949::toUnicode(model.nickAt(row))),
                      0)
                << "step " << step << " row " << row;
        }
    }
}

}  // namespace
}  // namespace quib
