#pragma once
// A channel window's stored layout and options: one settings.ini section per channel, named
// after the channel exactly as joined when the name starts with a channel prefix ("#", "&",
// "+", "!"), which no section of the program's own does; any other name gets a "#" in front,
// so that it can never reach "MyInfo".  WindowPosX holds the window's TOP edge and WindowPosY its
// LEFT edge; files written by earlier versions depend on that crossing, so it stays.
#include <string>
#include <string_view>

namespace quib {

class IniFile;

struct ChannelSettings {
    // The two defaults for a channel with no stored font size: the pane opens at
    // 9 points, the settings dialog reads 10.
    static constexpr int kDefaultFontSizeOnJoin = 9;
    static constexpr int kDefaultFontSizeInDialog = 10;

    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool color = false;
    int colorIndex = 1;  // 0..15; anything else stored reads as 1
    int top = 0;
    int left = 0;
    int width = 450;
    int height = 400;
    int topicHeight = 70;
    int commandHeight = 80;
    int nickListWidth = 130;
    bool autoShow = false;
    // The output pane's font as stored (read only; the settings dialog writes it): 0 when no
    // usable size is stored.
    int fontSize = 0;
    std::string fontName;  // CP949; "굴림체" when none is stored
    // The channel settings dialog stored a font for this channel (a name, or a size above 0);
    // otherwise the window follows the font chosen in the connect dialog.
    bool hasOwnFont = false;
    // The channel's own choice of the joins and parts it shows (MemberLines: 0 all, 1 of
    // recent speakers, 2 none); -1: the program's setting.  Only the settings dialog writes it.
    int memberLines = -1;

    // The settings section of a channel.
    static std::string sectionOf(std::string_view channel);

    // Defaults for whatever is missing from the section; one read of the file.
    static ChannelSettings read(const IniFile& ini, std::string_view channel);
    // Marks MyInfo/FirstTimeChannelRun and writes the keys Bold .. AutoShow; with `stored`
    // (what the last write put there) only the keys whose values differ.  One read and at most
    // one write of the file, none when nothing changed; the window stores on every
    // deactivation.
    void write(IniFile& ini, std::string_view channel,
               const ChannelSettings* stored = nullptr) const;

    // The output pane's font; only the settings dialog writes it.
    static int readFontSize(const IniFile& ini, std::string_view channel, int fallback);
    static std::string readFontName(const IniFile& ini, std::string_view channel);  // CP949
    static void writeFont(IniFile& ini, std::string_view channel, int pointSize,
                          std::string_view name);
    static void writeAutoShow(IniFile& ini, std::string_view channel, bool autoShow);
    static void writeMemberLines(IniFile& ini, std::string_view channel, int memberLines);
};

}  // namespace quib
