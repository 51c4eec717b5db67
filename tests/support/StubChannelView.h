#pragma once
// A channel window that only remembers what it was told, and a factory for it, for tests of
// the server connection that need windows but no widgets.
#include <memory>
#include <string>
#include <vector>

#include "core/channel/NickListModel.h"
#include "core/channel/ChannelView.h"

namespace quib::test {

class StubChannelView : public ChannelView {
public:
    explicit StubChannelView(std::string name) : name_(std::move(name)) {}

    const std::string& channelName() const override { return name_; }
    void appendLine(std::string_view line) override { lines.emplace_back(line); }
    void setTopic(std::string_view text) override { topic = text; }
    NickListModel& nickList() override { return nicks_; }
    void refreshMemberCount() override {}
    void hideAllModes() override {}
    void setFlagMode(char, bool) override {}
    void setKeyMode(bool) override {}
    void setLimitMode(bool, std::string_view) override {}
    void prepareForJoin() override {}
    void restoreSettings() override {}
    void addBanEntry(std::string_view, std::string_view, std::string_view) override {}
    void endBanList() override {}
    void showNormal() override {}
    void closeWindow() override { ++*closedCount; }
    const QObject* outputPane() const override { return nullptr; }

    std::vector<std::string> lines;
    std::string topic;
    std::shared_ptr<int> closedCount = std::make_shared<int>(0);

    class Factory : public ChannelWindowFactory {
    public:
        std::unique_ptr<ChannelView> createChannelWindow(const std::string& name) override {
            auto view = std::make_unique<StubChannelView>(name);
            view->closedCount = closed;
            ++created;
            return view;
        }
        int created = 0;
        // How many windows were closed before being destroyed.
        std::shared_ptr<int> closed = std::make_shared<int>(0);
    };

private:
    std::string name_;
    NickListModel nicks_;
};

}  // namespace quib::test
