/*
 * Plays a private conversation window with plain public members that tests read directly, and a
 * factory that logs each nick it makes a window for.
 */
#pragma once
// A private conversation window for tests without widgets: remembers its lines and whether it
// was shown.
#include <memory>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/channel/PrivateView.h"
#include "support/RecordedMessage.h"

namespace quib::test {

class FakePrivateView : public PrivateView {
public:
    explicit FakePrivateView(std::string nick) : nick_(std::move(nick)) {}
    const std::string& peerNick() const override { return nick_; }
    void setPeerNick(const std::string& nick) override { nick_ = nick; }
    LineStore& lineStore() override { return store; }
    // A received message goes to lines, messages and the store. Our own lines go only to ownLines
    // and the store, so store alone holds both in the order they came.
    void showMessage(const ChatMessage& message, std::string_view line) override {
        lines.emplace_back(line);
        messages.push_back(RecordedMessage::of(message));
        store.appendDisplayLine(line);
    }
    void appendOwnLine(std::string_view line) override {
        ownLines.emplace_back(line);
        store.appendDisplayLine(line);
    }
    void showWindow() override { shown = true; }
    // Both ways of showing set the same flag, so tests cannot tell them apart.
    void showNormal() override { shown = true; }

    std::vector<std::string> lines;     // received
    std::vector<RecordedMessage> messages;  // received, as the handlers typed them
    std::vector<std::string> ownLines;  // our echo and notes
    bool shown = false;
    LineStore store;

private:
    std::string nick_;
};

class FakePrivateWindowFactory : public PrivateWindowFactory {
public:
    std::unique_ptr<PrivateView> createPrivateWindow(const std::string& nick) override {
        // Every request is logged, a repeated nick included.
        made.push_back(nick);
        return std::make_unique<FakePrivateView>(nick);
    }
    std::vector<std::string> made;
};

}  // namespace quib::test
