#pragma once
// The attribute codes display lines start with: mIRC bold and the colours of event, quit and
// action lines.  Everything that builds a display line (the event texts, a typed action, the
// attribute walk's tests) takes them from here.
namespace quib {

inline constexpr const char* kBold = "\x02";
inline constexpr const char* kEventColour =
    "\x03"
    "3";
inline constexpr const char* kQuitColour =
    "\x03"
    "2";
inline constexpr const char* kActionColour =
    "\x03"
    "6";

}  // namespace quib
