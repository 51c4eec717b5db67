#pragma once
// The Korean explanations that DCC windows show when accepting a peer or binding a listening
// socket fails, by Windows socket error number.  Texts are CP949 bytes; a number without an
// explanation gives "" (and no box is shown).
#include <string>

namespace quib {

// Accepting a peer (chat and file transfer alike); every text begins with a space.
std::string dccAcceptErrorText(int error);

// Binding a listening socket.  The chat explains every number of its table; a file offer moves to
// the next port on 10048 instead of explaining it, and has its own words for 10038.
enum class DccBindTexts { Chat, Transfer };
std::string dccBindErrorText(int error, DccBindTexts texts);

}  // namespace quib
