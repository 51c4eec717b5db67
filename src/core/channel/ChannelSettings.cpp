#include "core/channel/ChannelSettings.h"

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {
constexpr std::string_view kMyInfo = "MyInfo";
constexpr std::string_view kFirstRun = "FirstTimeChannelRun";
}  // namespace

ChannelSettings ChannelSettings::read(const IniFile& ini, std::string_view channel) {
    ChannelSettings s;
    s.bold = ini.readBool(channel, "Bold", s.bold);
    s.underline = ini.readBool(channel, "Underline", s.underline);
    s.reverse = ini.readBool(channel, "Reverse", s.reverse);
    s.color = ini.readBool(channel, "Color", s.color);
    const int colorIndex = ini.readInteger(channel, "ColorIndex", s.colorIndex);
    // An index outside the table would put a colour number nobody chose on every message.
    if (colorIndex >= 0 && colorIndex <= 15) s.colorIndex = colorIndex;
    s.top = ini.readInteger(channel, "WindowPosX", s.top);
    s.left = ini.readInteger(channel, "WindowPosY", s.left);
    s.width = ini.readInteger(channel, "WindowWidth", s.width);
    s.height = ini.readInteger(channel, "WindowHeight", s.height);
    s.topicHeight = ini.readInteger(channel, "TopicHeight", s.topicHeight);
    s.commandHeight = ini.readInteger(channel, "CommandHeight", s.commandHeight);
    s.nickListWidth = ini.readInteger(channel, "NickListWidth", s.nickListWidth);
    s.autoShow = ini.readBool(channel, "AutoShow", s.autoShow);
    return s;
}

void ChannelSettings::write(IniFile& ini, std::string_view channel,
                            const ChannelSettings* stored) const {
    if (ini.readBool(kMyInfo, kFirstRun, true)) ini.writeBool(kMyInfo, kFirstRun, false);
    auto flag = [&](const char* key, bool ChannelSettings::*field) {
        if (!stored || stored->*field != this->*field) ini.writeBool(channel, key, this->*field);
    };
    auto number = [&](const char* key, int ChannelSettings::*field) {
        if (!stored || stored->*field != this->*field) ini.writeInteger(channel, key, this->*field);
    };
    flag("Bold", &ChannelSettings::bold);
    flag("Underline", &ChannelSettings::underline);
    flag("Reverse", &ChannelSettings::reverse);
    flag("Color", &ChannelSettings::color);
    number("ColorIndex", &ChannelSettings::colorIndex);
    number("WindowPosX", &ChannelSettings::top);
    number("WindowPosY", &ChannelSettings::left);
    number("WindowWidth", &ChannelSettings::width);
    number("WindowHeight", &ChannelSettings::height);
    number("TopicHeight", &ChannelSettings::topicHeight);
    number("CommandHeight", &ChannelSettings::commandHeight);
    number("NickListWidth", &ChannelSettings::nickListWidth);
    flag("AutoShow", &ChannelSettings::autoShow);
}

int ChannelSettings::readFontSize(const IniFile& ini, std::string_view channel, int fallback) {
    const int size = ini.readInteger(channel, "MainFontSize", fallback);
    return size > 0 ? size : fallback;
}

std::string ChannelSettings::readFontName(const IniFile& ini, std::string_view channel) {
    return ini.readString(channel, "MainFontName", cp949::fromUtf8("굴림체"));
}

void ChannelSettings::writeFont(IniFile& ini, std::string_view channel, int pointSize,
                                std::string_view name) {
    ini.writeInteger(channel, "MainFontSize", pointSize);
    ini.writeString(channel, "MainFontName", name);
}

void ChannelSettings::writeAutoShow(IniFile& ini, std::string_view channel, bool autoShow) {
    ini.writeBool(channel, "AutoShow", autoShow);
}

}  // namespace quib
