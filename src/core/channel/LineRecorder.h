#pragma once
// Hears every display line a LineStore takes, as the text shown (attribute bytes walked off,
// no line break): the one place the chat log listens at.
#include <string_view>

namespace quib {

class LineRecorder {
public:
    virtual ~LineRecorder() = default;
    virtual void record(std::string_view shownText) = 0;
    // False while nothing would be kept (the log is off): the store then spares itself walking
    // the line's attributes for it.
    virtual bool listening() const { return true; }
};

}  // namespace quib
