#pragma once
// The lines last sent from one command line, for Up and Down.  Up walks back from the newest,
// Down forward again; past the newest Down gives back what was being typed when the walk began.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace quib {

class InputHistory {
public:
    static constexpr size_t kCapacity = 100;

    // A sent line; an empty one, or one equal to the newest, is not kept twice.  Ends any walk.
    void add(std::string line);
    // The next older line; `current` is the text in the box, kept when a walk begins.  Nothing
    // when there is no older line.
    std::optional<std::string> older(const std::string& current);
    // The next newer line, or the text from before the walk; nothing when not walking.
    std::optional<std::string> newer();
    size_t size() const { return lines_.size(); }

private:
    std::deque<std::string> lines_;   // oldest first
    std::optional<size_t> position_;  // the line shown while walking
    std::string draft_;
};

}  // namespace quib
