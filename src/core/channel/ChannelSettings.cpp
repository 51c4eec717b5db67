/*
 * Reads and writes one channel's section of the settings file. read loads the whole section with
 * one readSection and picks keys out of it, using the defaults of a fresh ChannelSettings and
 * dropping out-of-range values. write gathers the keys into one batch for writeStrings. The font,
 * MemberLines and AutoShow keys also have single-key readers and writers that touch the file once
 * each.
 */
#include "core/channel/ChannelSettings.h"

#include <algorithm>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {
// Every write batch also sets this key in MyInfo to "0".
constexpr std::string_view kMyInfo = "MyInfo";
constexpr std::string_view kFirstRun = "FirstTimeChannelRun";
}  // namespace

// Example: "#chat" and "&x" stay as they are, "chat" becomes "#chat", "MyInfo" becomes "#MyInfo"
// and an empty name becomes "#".
std::string ChannelSettings::sectionOf(std::string_view channel) {
    const bool hasChannelPrefix =
        !channel.empty() && std::string_view("#&+!").find(channel[0]) != std::string_view::npos;
    std::string section;
    if (!hasChannelPrefix) section = "#";
    section.append(channel);
    return section;
}

ChannelSettings ChannelSettings::read(const IniFile& ini, std::string_view channel) {
    const std::vector<IniFile::Entry> stored = ini.readSection(sectionOf(channel));
    ChannelSettings s;
    // Member pointers let one lambda fill any bool field; a missing key keeps the field's default.
    auto flag = [&](const char* key, bool ChannelSettings::*field) {
        s.*field = IniFile::boolIn(stored, key, s.*field);
    };
    auto number = [&](const char* key, int ChannelSettings::*field) {
        s.*field = IniFile::integerIn(stored, key, s.*field);
    };
    flag("Bold", &ChannelSettings::bold);
    flag("Underline", &ChannelSettings::underline);
    flag("Reverse", &ChannelSettings::reverse);
    flag("Color", &ChannelSettings::color);
    // The value is read into a local first, so a stored 20 or -1 leaves colorIndex at 1 instead of
    // being copied in.
    const int colorIndex = IniFile::integerIn(stored, "ColorIndex", s.colorIndex);
    // An index outside the table would put a colour number nobody chose on every message.
    if (colorIndex >= 0 && colorIndex <= 15) s.colorIndex = colorIndex;
    number("WindowPosX", &ChannelSettings::top);
    number("WindowPosY", &ChannelSettings::left);
    number("WindowWidth", &ChannelSettings::width);
    number("WindowHeight", &ChannelSettings::height);
    number("TopicHeight", &ChannelSettings::topicHeight);
    number("CommandHeight", &ChannelSettings::commandHeight);
    number("NickListWidth", &ChannelSettings::nickListWidth);
    flag("AutoShow", &ChannelSettings::autoShow);
    // A missing or out-of-range MemberLines value, say 3, leaves -1, which means the program's
    // setting.
    const int memberLines = IniFile::integerIn(stored, "MemberLines", -1);
    if (memberLines >= 0 && memberLines <= 2) s.memberLines = memberLines;
    // A negative stored size clamps to 0, which counts as no size.
    s.fontSize = std::max(0, IniFile::integerIn(stored, "MainFontSize", 0));
    s.fontName = IniFile::stringIn(stored, "MainFontName", "");
    // This is decided before the default name is filled in, so only a stored name or a size above
    // 0 makes the font the channel's own. Example: no keys give fontSize 0, hasOwnFont false and
    // the default CP949 name.
    s.hasOwnFont = s.fontSize > 0 || !s.fontName.empty();
    if (s.fontName.empty()) s.fontName = cp949::fromUtf8("굴림체");
    return s;
}

void ChannelSettings::write(IniFile& ini, std::string_view channel,
                            const ChannelSettings* stored) const {
    const std::string section = sectionOf(channel);
    // The MyInfo entry always starts the batch, whatever else changed.
    std::vector<IniFile::Setting> changes{{std::string(kMyInfo), std::string(kFirstRun), "0"}};
    auto flag = [&](const char* key, bool ChannelSettings::*field) {
        // With no stored copy every key is written; with one, a key goes in only when this value
        // differs.
        if (!stored || stored->*field != this->*field)
            changes.push_back({section, key, this->*field ? "1" : "0"});
    };
    auto number = [&](const char* key, int ChannelSettings::*field) {
        if (!stored || stored->*field != this->*field)
            changes.push_back({section, key, std::to_string(this->*field)});
    };
    flag("Bold", &ChannelSettings::bold);
    flag("Underline", &ChannelSettings::underline);
    flag("Reverse", &ChannelSettings::reverse);
    flag("Color", &ChannelSettings::color);
    // The index is written as held; read accepts it back only within 0..15.
    number("ColorIndex", &ChannelSettings::colorIndex);
    // This uses the same crossing as read, so top goes to WindowPosX and left to WindowPosY, and a
    // write followed by a read gives the same fields back.
    number("WindowPosX", &ChannelSettings::top);
    number("WindowPosY", &ChannelSettings::left);
    number("WindowWidth", &ChannelSettings::width);
    number("WindowHeight", &ChannelSettings::height);
    number("TopicHeight", &ChannelSettings::topicHeight);
    number("CommandHeight", &ChannelSettings::commandHeight);
    number("NickListWidth", &ChannelSettings::nickListWidth);
    flag("AutoShow", &ChannelSettings::autoShow);
    // One call writes the whole batch; fontSize, fontName, memberLines and hasOwnFont are not in
    // it.
    ini.writeStrings(changes);
}

int ChannelSettings::readFontSize(const IniFile& ini, std::string_view channel, int fallback) {
    // A stored 0 or negative size gives the fallback, and so does a missing key.
    const int size = ini.readInteger(sectionOf(channel), "MainFontSize", fallback);
    return size > 0 ? size : fallback;
}

std::string ChannelSettings::readFontName(const IniFile& ini, std::string_view channel) {
    return ini.readString(sectionOf(channel), "MainFontName", cp949::fromUtf8("굴림체"));
}

void ChannelSettings::writeFont(IniFile& ini, std::string_view channel, int pointSize,
                                std::string_view name) {
    ini.writeInteger(sectionOf(channel), "MainFontSize", pointSize);
    // These are two separate writes, one per key.
    ini.writeString(sectionOf(channel), "MainFontName", name);
}

void ChannelSettings::writeMemberLines(IniFile& ini, std::string_view channel, int memberLines) {
    ini.writeInteger(sectionOf(channel), "MemberLines", memberLines);
}

void ChannelSettings::writeAutoShow(IniFile& ini, std::string_view channel, bool autoShow) {
    ini.writeBool(sectionOf(channel), "AutoShow", autoShow);
}

}  // namespace quib
