/*
 * Holds one channel's state and turns its changes into observer calls. Each setter marks a bit in
 * changes_, and the first mark queues tellChanges on the event loop, so many changes in one turn
 * reach the observer as at most one call per kind. Displayed lines pass through QuietEvents, which
 * shows, hides or folds them, and a single-shot timer shows the folds. Names replies wait in a
 * queue until commitNames, which members() calls before handing out the list.
 */
#include "core/channel/ChannelState.h"

namespace quib {

ChannelState::ChannelState(std::string name) : name_(std::move(name)) {
    foldTimer_.setSingleShot(true);
    // The timer waits the fold quiet time plus 100 ms, so it fires just after that quiet time has
    // passed.
    foldTimer_.setInterval(std::chrono::milliseconds(QuietEvents::kFoldQuiet * 1000 + 100));
    connect(&foldTimer_, &QTimer::timeout, this, [this] { showFolds(); });
}

void ChannelState::changed(uint8_t what) {
    // Only the first mark of a turn queues the call; later marks only add bits. Example: a topic
    // change and then two member changes queue one call with the bits 1|2.
    if (changes_ == 0)
        QMetaObject::invokeMethod(this, &ChannelState::tellChanges, Qt::QueuedConnection);
    changes_ |= what;
}

void ChannelState::tellChanges() {
    const uint8_t what = changes_;
    // changes_ is cleared before the observer runs, so a change made during these calls queues a
    // fresh turn. The queued call that follows a direct tellChanges finds nothing and returns.
    changes_ = 0;
    // With no observer the marks are dropped.
    if (observer_ == nullptr || what == 0) return;
    if (what & TopicChange) observer_->topicChanged();
    if (what & MembersChange) observer_->membersChanged();
    if (what & ModesChange) observer_->modesChanged();
    if (what & BansChange) observer_->banListChanged();
}

void ChannelState::show(const ChatMessage& message, std::string_view displayLine) {
    // Hide and Fold both put the line in the record only. Fold also starts the timer unless it is
    // already running, so later folds do not push the time back.
    switch (quiet_.take(message, memberLines(), members_.rules().names, clock_())) {
        case QuietEvents::Verdict::Show:
            lines_.appendDisplayLine(displayLine, message.mention);
            if (observer_) observer_->lineShown(message, displayLine);
            return;
        case QuietEvents::Verdict::Fold:
            if (!foldTimer_.isActive()) foldTimer_.start();
            [[fallthrough]];
        case QuietEvents::Verdict::Hide:
            lines_.recordOnly(displayLine);
            return;
    }
}

void ChannelState::showFolds(bool all) {
    for (const QuietEvents::Fold& fold : quiet_.takeDueFolds(clock_(), all)) {
        const std::string line = QuietEvents::foldLine(fold);
        // The log has every line the fold stands for.
        lines_.appendDisplayLine(line, false, false);
        ChatMessage note;
        note.target = name_;
        note.toChannel = true;
        note.utf8 = fold.utf8;
        // The observer gets a bare note that carries only the channel and the fold's encoding.
        if (observer_) observer_->lineShown(note, line);
    }
    // If folds are still open, the timer restarts for another round.
    if (quiet_.foldsOpen()) foldTimer_.start();
}

void ChannelState::showLine(std::string_view displayLine) {
    ChatMessage note;
    note.target = name_;
    note.toChannel = true;
    // Notes go through show as well, so QuietEvents judges them like any other message.
    show(note, displayLine);
}

void ChannelState::addMember(std::string nick, Rank rank) {
    // members() commits any queued names first, so the change lands on the full list.
    members().add(std::move(nick), rank);
    changed(MembersChange);
}

bool ChannelState::removeMember(std::string_view nick) {
    // A nick that is not listed marks nothing.
    const bool listed = members().remove(nick);
    if (listed) changed(MembersChange);
    return listed;
}

bool ChannelState::renameMember(std::string_view oldNick, std::string_view newNick) {
    const bool listed = members().rename(oldNick, newNick);
    if (listed) changed(MembersChange);
    return listed;
}

void ChannelState::applyMemberMode(std::string_view nick, std::string_view mode) {
    if (members().applyMode(nick, mode)) changed(MembersChange);
}

void ChannelState::applyMemberMode(std::string_view nick, bool adding, char letter) {
    if (members().applyStatus(nick, adding, letter)) changed(MembersChange);
}

void ChannelState::clearMembers() {
    members().clear();
    changed(MembersChange);
}

void ChannelState::setTopic(std::string_view topic) {
    topic_.assign(topic);
    changed(TopicChange);
}

void ChannelState::setKeySet(bool on) {
    keySet_ = on;
    changed(ModesChange);
}

void ChannelState::endBans() {
    banListArriving_ = false;
    banListingOpen_ = false;
    changed(BansChange);
}

void ChannelState::queueNames(std::vector<NickListModel::Entry> entries, bool fresh) {
    if (fresh) {
        // A fresh listing drops whatever an earlier, unfinished listing had queued.
        queuedNames_.clear();
        replaceMembers_ = true;
    }
    if (queuedNames_.empty())
        queuedNames_ = std::move(entries);
    else
        queuedNames_.insert(queuedNames_.end(), std::make_move_iterator(entries.begin()),
                            std::make_move_iterator(entries.end()));
    // Example: once replies bring the queue to 32768 entries it is committed at once. The first
    // commit replaces the list and later commits add to it.
    if (queuedNames_.size() >= kMaxQueuedNames) commitNames();
}

bool ChannelState::commitNames() {
    // namesQueued is also true for a fresh listing with no entries, so an empty listing still
    // clears the list.
    if (!namesQueued()) return false;
    std::vector<NickListModel::Entry> entries = std::move(queuedNames_);
    // This leaves the moved-from queue in a known empty state.
    queuedNames_.clear();
    if (replaceMembers_) {
        replaceMembers_ = false;
        members_.replaceAll(std::move(entries));
    } else {
        members_.addMany(std::move(entries));
    }
    changed(MembersChange);
    return true;
}

void ChannelState::setTopicSetter(std::string_view setter, int64_t time) {
    topicSetter_.assign(setter);
    // No change is marked here, so the observer is not told of the setter.
    topicTime_ = time;
}

bool ChannelState::flag(char letter) const {
    const size_t at = kFlagLetters.find(letter);
    return at != std::string_view::npos && flags_[at];
}

void ChannelState::setFlag(char letter, bool on) {
    const size_t at = kFlagLetters.find(letter);
    // Letters outside kFlagLetters are ignored and mark nothing.
    if (at == std::string_view::npos) return;
    flags_[at] = on;
    changed(ModesChange);
}

void ChannelState::setLimit(bool on, std::string_view limit) {
    limited_ = on;
    // Turning the limit off keeps the old limit text.
    if (on) limit_.assign(limit);
    changed(ModesChange);
}

void ChannelState::clearModes() {
    // key_ and the limit text are kept; only the flags, keySet and limited are reset.
    flags_.fill(false);
    keySet_ = false;
    limited_ = false;
    changed(ModesChange);
}

void ChannelState::clearBans() {
    bans_.clear();
    banListArriving_ = false;
    banListingOpen_ = false;
    changed(BansChange);
}

void ChannelState::addBan(BanEntry entry) {
    // Past kMaxBans the entry is dropped, but the listing still counts as arriving and the
    // observer is still told.
    if (bans_.size() < kMaxBans) bans_.push_back(std::move(entry));
    banListArriving_ = true;
    changed(BansChange);
}

}  // namespace quib
