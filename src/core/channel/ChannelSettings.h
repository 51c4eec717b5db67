#pragma once
// A channel window's stored layout and options: one settings.ini section per channel, named
// after the channel exactly as joined.  WindowPosX holds the window's TOP edge and WindowPosY its
// LEFT edge; files written by earlier versions depend on that crossing, so it stays.
#include <string>
#include <string_view>

namespace quib {

class IniFile;

struct ChannelSettings {
    // The description's two defaults for a channel with no stored font size: the pane opens at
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

    // Defaults for whatever is missing from the section.
    static ChannelSettings read(const IniFile& ini, std::string_view channel);
    // First marks MyInfo/FirstTimeChannelRun, then writes the keys Bold .. AutoShow; with
    // `stored` (what the last write put there) only the keys whose values differ.  Every write
    // rewrites the whole file, and the window stores on every deactivation.
    void write(IniFile& ini, std::string_view channel,
               const ChannelSettings* stored = nullptr) const;

    // The output pane's font; only the settings dialog writes it.
    static int readFontSize(const IniFile& ini, std::string_view channel, int fallback);
    static std::string readFontName(const IniFile& ini, std::string_view channel);  // CP949
    static void writeFont(IniFile& ini, std::string_view channel, int pointSize,
                          std::string_view name);
    static void writeAutoShow(IniFile& ini, std::string_view channel, bool autoShow);
};

}  // namespace quib
