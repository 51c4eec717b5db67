#pragma once
// A search over every line of a pane, kept up to date as lines arrive: the matches in order from
// the oldest line to the newest, and which one is current.  Matches are held by line id, so
// older lines leaving the store (a clear, trimming the front) drop their matches and never move
// the current one onto another line.  Lines appended later are searched as they come.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/channel/TextFinder.h"

namespace quib {

class LineStore;

class PaneSearch {
public:
    // A match as the store holds it now: line index, and which match of that line (0 first).
    struct Place {
        int64_t line;
        int nth;
        bool operator==(const Place&) const = default;
    };

    explicit PaneSearch(const LineStore& store);

    // Searches every line for the text (empty: no search).  The current match becomes the last
    // one at or before the line `near` (the view's last line), else the first.
    void setText(const QString& text, int64_t near = INT64_MAX);
    const TextFinder& finder() const { return finder_; }
    // Takes in the lines appended and forgets those gone since the last call.
    void update();

    int count() const { return int(matches_.size()); }
    // 0 for the first (oldest) match; -1 without matches.
    int currentIndex() const { return current_; }
    std::optional<Place> current() const;
    // Towards newer lines, and towards older ones; both wrap around.
    void next();
    void previous();

private:
    struct Match {
        int64_t lineId;
        int nth;
    };
    void searchFrom(int64_t line);

    const LineStore& store_;
    TextFinder finder_;
    std::vector<Match> matches_;
    int current_ = -1;
    int64_t searchedUpToId_ = 0;  // the id of the first line not searched yet
};

}  // namespace quib
