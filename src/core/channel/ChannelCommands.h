#pragma once
// The protocol lines a channel window sends for the user: talk, leave, the member popup, the
// settings and key dialogs.  Built here, in one place, so every window sends the same lines
// and tests check them without a window.
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class ChannelState;
class IrcServer;

// The modes the settings dialog offers, as the channel had them or as the user set them.
struct ChannelModeChoice {
    bool t = false;
    bool n = false;
    bool m = false;
    bool i = false;
    bool p = false;
    bool s = false;
    bool l = false;
};

// One MODE argument turning `was` into `now`, in the order t, n, m, i, p, s, l: "+t-n+m",
// "+l 20" when the limit is on and was off or its text was edited, "-l" when turned off.
// Empty when nothing changed.
std::string channelModeChange(const ChannelModeChoice& was, const ChannelModeChoice& now,
                              bool limitEdited, std::string_view limitText);

// Joins a channel (the join dialog, the favourites).
void joinChannel(IrcServer& server, std::string_view channel);

class ChannelCommands {
public:
    ChannelCommands(IrcServer& server, ChannelState& channel);
    IrcServer& server() const { return server_; }

    // A message with the attribute prefix, cut into as many lines as a relayed line needs
    // (each piece with the prefix); each is shown in the channel as our own message ("<nick>
    // text" with the nick in bold), and the window hears of it as of any other line.
    void say(std::string_view attributePrefix, std::string_view text);
    // While the channel waits for its lost connection (ChannelState::offline) nothing typed goes
    // out: this shows the short note saying so in the channel.
    void refuseOffline();
    // A typed "/" line, without its slash, as it stands.
    void sendRaw(std::string_view line);
    void part();
    void requestBanList();
    // The replies come back as one block in this channel's window.
    void whois(std::string_view nick);
    // The nick in the ignore list for ever (the nick list's "무시하기"), said in the window.
    bool ignored(std::string_view nick) const;
    void setIgnored(std::string_view nick, bool ignored);
    // "+o" "-o" "+v" "-v" for the members, in the order given.
    void setMemberMode(const char* mode, const std::vector<std::string>& nicks);
    void kick(std::string_view nick);
    void ban(std::string_view nick);
    void kickBan(std::string_view nick);
    // The ban list's "지우기" and "편집": lift a ban; put another mask in its place (one line,
    // so the channel is never without the ban in between).  A mask is one word: anything after
    // a space is left out, so a typed mask cannot add arguments.
    void unban(std::string_view mask);
    void replaceBan(std::string_view oldMask, std::string_view newMask);
    void setTopic(std::string_view topic);
    void changeModes(std::string_view change);  // nothing for an empty change
    void setKey(std::string_view key);
    void removeKey(std::string_view key);

private:
    // The server, told first that the line comes from this channel's window.
    IrcServer& fromWindow();

    IrcServer& server_;
    ChannelState& channel_;
};

}  // namespace quib
