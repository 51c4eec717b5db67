#pragma once
// A channel window for handler and registry tests: records what the handlers did to it.
#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/channel/NickListModel.h"
#include "core/channel/ChannelView.h"

namespace quib::test {

class FakeChannelView : public ChannelView {
public:
    // everyLine, when given, also receives every line this window shows.
    FakeChannelView(std::string name, std::vector<std::string>& journal,
                    std::vector<std::string>* everyLine = nullptr)
        : name_(std::move(name)), journal_(journal), everyLine_(everyLine) {}
    ~FakeChannelView() override { journal_.push_back("destroy " + name_); }

    const std::string& channelName() const override { return name_; }
    void appendLine(std::string_view line) override {
        lines.emplace_back(line);
        if (everyLine_) everyLine_->emplace_back(line);
    }
    void setTopic(std::string_view text) override { topic = text; }
    NickListModel& nickList() override { return nicks; }
    void refreshMemberCount() override { memberCount = nicks.size(); }

    void hideAllModes() override {
        flags.clear();
        key = false;
        limit = false;
    }
    void setFlagMode(char mode, bool on) override { flags[mode] = on; }
    void setKeyMode(bool on) override { key = on; }
    void setLimitMode(bool on, std::string_view text) override {
        limit = on;
        if (on) limitText = text;
    }
    void prepareForJoin() override {
        ++prepared;
        hideAllModes();
    }
    void restoreSettings() override { ++restored; }
    void addBanEntry(std::string_view setter, std::string_view mask,
                     std::string_view when) override {
        bans.push_back({std::string(setter), std::string(mask), std::string(when)});
        banButtonsEnabled = false;
    }
    void endBanList() override { banButtonsEnabled = true; }
    void showNormal() override { ++shown; }
    void closeWindow() override { journal_.push_back("close " + name_); }
    const QObject* outputPane() const override { return &pane_; }

    // True when the flag letter's indicator is shown.
    bool flag(char mode) const {
        auto it = flags.find(mode);
        return it != flags.end() && it->second;
    }

    std::vector<std::string> lines;
    std::string topic;
    NickListModel nicks;
    int memberCount = -1;  // -1: never refreshed
    std::map<char, bool> flags;
    bool key = false;
    bool limit = false;
    std::string limitText;
    int prepared = 0;
    int restored = 0;
    std::vector<std::vector<std::string>> bans;
    bool banButtonsEnabled = true;
    int shown = 0;

private:
    std::string name_;
    std::vector<std::string>& journal_;
    std::vector<std::string>* everyLine_;
    QObject pane_;
};

class FakeChannelWindowFactory : public ChannelWindowFactory {
public:
    std::unique_ptr<ChannelView> createChannelWindow(const std::string& name) override {
        journal.push_back("create " + name);
        return std::make_unique<FakeChannelView>(name, journal, &everyLine);
    }
    // "create #a", "close #a", "destroy #a", in the order they happened.
    std::vector<std::string> journal;
    // Every line any of its windows showed, closed windows included.
    std::vector<std::string> everyLine;
};

}  // namespace quib::test
