// Interim: the server-line handlers are filled in by the dispatch work.
#include "session/MainSock.h"

namespace quib {

void MainSock::dispatchParsed(const ParsedLine&) {}
void MainSock::ShowLine(std::string_view, const char*, ...) {}
void MainSock::ApplyToNick(std::string_view, std::string_view, std::string_view, const char*,
                           ...) {}
void MainSock::RemoveNickFromChannel(std::string_view, std::string_view) {}
void MainSock::ApplyNickMode(std::string_view, std::string_view, std::string_view) {}
void MainSock::StartDccOffer(const char*, const std::string&) {}

}  // namespace quib
