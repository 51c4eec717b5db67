#pragma once
// A channel window for tests without widgets: remembers what it was told, and journals the
// windows' lives ("create #a", "close #a", "destroy #a").  The channel's state itself is the
// ChannelState the registry owns (`state`).
#include <QObject>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/channel/ChannelObserver.h"
#include "core/channel/ChannelState.h"
#include "core/channel/ChannelView.h"
#include "support/RecordedMessage.h"

namespace quib::test {

class FakeChannelView : public ChannelView, public ChannelObserver {
public:
    // everyLine, when given, also receives every line this window shows.
    FakeChannelView(ChannelState& channel, std::vector<std::string>& journal,
                    std::vector<std::string>* everyLine = nullptr)
        : state(channel), journal_(journal), everyLine_(everyLine) {
        state.setObserver(this);
    }
    ~FakeChannelView() override {
        state.setObserver(nullptr);
        journal_.push_back("destroy " + state.name());
    }

    void lineShown(const ChatMessage& message, std::string_view line) override {
        lines.emplace_back(line);
        messages.push_back(RecordedMessage::of(message));
        if (everyLine_) everyLine_->emplace_back(line);
    }
    void topicChanged() override { ++topicChanges; }
    void membersChanged() override { memberCount = state.members().size(); }
    void modesChanged() override { ++modeChanges; }
    void banListChanged() override { ++banListChanges; }
    void joined() override { ++joins; }
    void restoreSettings(bool show) override {
        ++restored;
        shownOnJoin = show;
    }
    void showNormal() override { ++shown; }
    void closeWindow() override { journal_.push_back("close " + state.name()); }
    const QObject* outputPane() const override { return &pane_; }

    ChannelState& state;
    std::vector<std::string> lines;  // every display line shown, in order
    std::vector<RecordedMessage> messages;  // the same, as the handlers typed them
    bool shownOnJoin = false;        // restoreSettings was told to show the window
    int memberCount = -1;            // as last shown; -1: never
    int topicChanges = 0;
    int modeChanges = 0;
    int banListChanges = 0;
    int joins = 0;
    int restored = 0;
    int shown = 0;

private:
    std::vector<std::string>& journal_;
    std::vector<std::string>* everyLine_;
    QObject pane_;
};

class FakeChannelWindowFactory : public ChannelWindowFactory {
public:
    std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) override {
        journal.push_back("create " + channel.name());
        return std::make_unique<FakeChannelView>(channel, journal, &everyLine);
    }
    int created() const {
        return int(std::count_if(journal.begin(), journal.end(),
                                 [](const std::string& e) { return e.rfind("create ", 0) == 0; }));
    }
    int closed() const {
        return int(std::count_if(journal.begin(), journal.end(),
                                 [](const std::string& e) { return e.rfind("close ", 0) == 0; }));
    }
    std::vector<std::string> journal;
    // Every line any of its windows showed, closed windows included.
    std::vector<std::string> everyLine;
};

}  // namespace quib::test
