// The member list of a channel: status changes, lookup and order.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>

#include "core/channel/NickListModel.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"

namespace quib {
namespace {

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
    const Case cases[] = {
        {"@Bob", Rank::Op, "+o", "@Bob", Rank::Op},
        {"@Bob", Rank::Op, "-o", "Bob", Rank::Plain},
        {"@Bob", Rank::Op, "+v", "@Bob", Rank::OpVoice},
        {"@Bob", Rank::Op, "-v", "@Bob", Rank::Op},
        {"@Bob", Rank::OpVoice, "+o", "@Bob", Rank::Op},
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
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.add("@zed", Rank::Op);
        model.add("amy", Rank::Plain);
        model.add(c.caption, c.rank);
        model.add("zoe", Rank::Plain);

        EXPECT_EQ(model.applyMode("bOB", c.mode), c.wantCaption != nullptr);
        const int row = model.find("bob");
        if (c.wantCaption == nullptr) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(model.at(model.find("bobby")).caption, c.caption);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.at(row).caption, c.wantCaption);
        EXPECT_EQ(model.at(row).rank, c.wantRank);
        EXPECT_EQ(model.data(model.index(row), NickListModel::RankRole).toInt(), int(c.wantRank));
        EXPECT_EQ(model.size(), 4);
        EXPECT_EQ(model.at(model.find("zed")).caption, "@zed");
    }
}

TEST(NickListModel, LookupIgnoresCaseAndPrefersOperatorThenVoiced) {
    NickListModel model;
    model.addMany({{"alice", Rank::Plain}, {"+Alice", Rank::Voice}, {"@aLiCe", Rank::Op}});
    model.add("malice", Rank::Plain);

    EXPECT_EQ(model.at(model.find("ALICE")).caption, "@aLiCe");
    EXPECT_TRUE(model.remove("ALICE"));
    EXPECT_EQ(model.at(model.find("alice")).caption, "+Alice");
    EXPECT_TRUE(model.rename("alice", "carol"));
    EXPECT_EQ(model.at(model.find("CAROL")).caption, "+carol");
    EXPECT_EQ(model.at(model.find("Alice")).caption, "alice");
    EXPECT_TRUE(model.remove("alice"));
    EXPECT_EQ(model.find("alice"), -1);
    EXPECT_FALSE(model.remove("alice"));
    EXPECT_FALSE(model.rename("alice", "x"));
    EXPECT_EQ(model.find(""), -1);
    EXPECT_EQ(captions(model), (std::vector<std::string>{"+carol", "malice"}));
}

TEST(NickListModel, SortsPrefixedGroupsFirstAndNamesAlphabetically) {
    NickListModel model;
    model.addMany({{"eve", Rank::Plain}, {"+bob", Rank::Voice}, {"Dave", Rank::Plain}});
    model.add("carol", Rank::Plain);
    model.add("@alice", Rank::Op);
    model.addMany({{"Zack", Rank::Plain}, {"@Ann", Rank::Op}, {"bart", Rank::Plain}});

    const std::vector<std::string> got = captions(model);
    const std::vector<std::string> plain(got.begin() + 3, got.end());
    // A byte order would put "Dave" and "Zack" before "bart".
    EXPECT_EQ(plain, (std::vector<std::string>{"bart", "carol", "Dave", "eve", "Zack"}));
    const std::vector<std::string> prefixed(got.begin(), got.begin() + 3);
    EXPECT_TRUE(prefixed == (std::vector<std::string>{"@alice", "@Ann", "+bob"}) ||
                prefixed == (std::vector<std::string>{"+bob", "@alice", "@Ann"}))
        << prefixed[0] << " " << prefixed[1] << " " << prefixed[2];
}

// Random edits with a model checker attached: every change must be announced correctly and the
// list must stay in collation order.
TEST(NickListModel, StaysOrderedAndConsistentUnderRandomEdits) {
    test::ensureApplication();
    NickListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The collation the model uses: the user's, or Korean under the bare C locale.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::Korean) : QLocale());
    QRandomGenerator random(20240601);
    const char* names[] = {"amy",  "Bob",  "carol", "dan", "Eve",   "frank", "gus", "hana",
                           "이나", "ivan", "Judy",  "kim", "[lee]", "mo_",   "nat", "Oz"};
    const char* modes[] = {"+o", "-o", "+v", "-v"};
    auto anyName = [&] { return std::string(names[random.bounded(int(std::size(names)))]); };
    auto withPrefix = [&](std::string nick) {
        const int p = random.bounded(3);
        return p == 0 ? "@" + nick : p == 1 ? "+" + nick : nick;
    };

    int expectedSize = 0;
    for (int step = 0; step < 600; ++step) {
        switch (random.bounded(6)) {
            case 0: {
                std::string caption = cp949::fromUtf8(withPrefix(anyName()));
                const Rank rank = rankOfCaption(caption);
                model.add(caption, rank);
                ++expectedSize;
                break;
            }
            case 1: {
                std::vector<NickListModel::Entry> batch;
                const int count = random.bounded(8);
                for (int i = 0; i < count; ++i) {
                    std::string caption = cp949::fromUtf8(withPrefix(anyName()));
                    batch.push_back({caption, rankOfCaption(caption)});
                }
                expectedSize += count;
                model.addMany(std::move(batch));
                break;
            }
            case 2:
                if (model.remove(cp949::fromUtf8(anyName()))) --expectedSize;
                break;
            case 3:
                model.rename(cp949::fromUtf8(anyName()), cp949::fromUtf8(anyName()));
                break;
            case 4:
                model.applyMode(cp949::fromUtf8(anyName()), modes[random.bounded(4)]);
                break;
            case 5:
                if (random.bounded(20) == 0) {
                    model.clear();
                    expectedSize = 0;
                }
                break;
        }
        ASSERT_EQ(model.size(), expectedSize) << "step " << step;
        for (int row = 1; row < model.size(); ++row) {
            ASSERT_LE(collator.compare(cp949::toUnicode(model.at(row - 1).caption),
                                       cp949::toUnicode(model.at(row).caption)),
                      0)
                << "step " << step << " row " << row;
        }
    }
}

}  // namespace
}  // namespace quib
