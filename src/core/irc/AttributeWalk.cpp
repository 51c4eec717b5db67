#include "core/irc/AttributeWalk.h"

namespace quib {

const Rgb kIrcColours[16] = {0xFFFFFFFF, 0xFF000000, 0xFF00007F, 0xFF009300, 0xFFFF0000, 0xFF7F0000,
                             0xFF9C009C, 0xFFFC7F00, 0xFFFFFF00, 0xFF00FC00, 0xFF009393, 0xFF00FFFF,
                             0xFF0000FC, 0xFFFF00FF, 0xFF7F7F7F, 0xFFAAAAAA};

namespace {

constexpr char kBold = 0x02;
constexpr char kColour = 0x03;
constexpr char kPlain = 0x0F;
constexpr char kReverse = 0x16;
constexpr char kUnderline = 0x1F;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits that follow a colour byte.  At most two of each; an empty background means the
// code named no background at all.
struct ColourCode {
    char foreground[2] = {};
    int foregroundDigits = 0;
    char background[2] = {};
    int backgroundDigits = 0;

    // A code with no digits, and the two digits "16", both mean the default foreground; either
    // way no comma and no background digits are read after it.
    bool foregroundIsDefault() const {
        return foregroundDigits == 0 ||
               (foregroundDigits == 2 && foreground[0] == '1' && foreground[1] == '6');
    }
};

int numberOf(const char* digits, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (digits[i] - '0');
    return value;
}

// Reads the code that starts after the colour byte at `at`; returns the position of the last
// byte the code consumed (the colour byte itself when it read nothing).
size_t readColourCode(std::string_view line, size_t at, ColourCode& code) {
    size_t pos = at;
    auto nextIs = [&](auto test) { return pos + 1 < line.size() && test(line[pos + 1]); };
    auto nextIsDigit = [&] { return nextIs(isDigit); };
    auto nextIsComma = [&] { return nextIs([](char c) { return c == ','; }); };
    auto takeForeground = [&] { code.foreground[code.foregroundDigits++] = line[++pos]; };
    auto takeBackground = [&] { code.background[code.backgroundDigits++] = line[++pos]; };

    if (!nextIsDigit()) return pos;  // bare colour byte: default foreground, text follows
    takeForeground();

    if (nextIsDigit())
        takeForeground();
    else if (nextIsComma())
        ++pos;

    if (code.foregroundIsDefault()) return pos;

    if (nextIsDigit())
        takeBackground();
    else if (nextIsComma())
        ++pos;

    if (nextIsDigit()) takeBackground();
    if (nextIsDigit() && code.backgroundDigits == 1) takeBackground();
    return pos;
}

// What the walk knows: the line's own state, and the properties last applied to the text that
// follows.  They differ: a colour code while reverse is on applies the plain colours although
// reverse stays on until the next reverse byte.
struct WalkState {
    Rgb foreground = kDefaultForeground;
    Rgb background = kDefaultBackground;
    bool bold = false;
    bool underline = false;
    bool reverse = false;

    Rgb appliedForeground = kDefaultForeground;
    Rgb appliedBackground = kDefaultBackground;

    void applyColourCode(const ColourCode& code) {
        if (code.foregroundIsDefault()) {
            foreground = kDefaultForeground;
        } else {
            int number = numberOf(code.foreground, code.foregroundDigits);
            if (number < 16) foreground = kIrcColours[number];
        }
        if (code.backgroundDigits == 0) {
            background = kDefaultBackground;
        } else {
            int number = numberOf(code.background, code.backgroundDigits);
            if (number < 16) background = kIrcColours[number];
        }
        appliedForeground = foreground;
        appliedBackground = background;
    }

    void toggleReverse() {
        reverse = !reverse;
        appliedForeground = reverse ? kDefaultBackground : foreground;
        appliedBackground = reverse ? kDefaultForeground : background;
    }

    void plain() { *this = WalkState{}; }
};

bool sameStyle(const StyleRun& run, const WalkState& state) {
    return run.foreground == state.appliedForeground && run.background == state.appliedBackground &&
           run.bold == state.bold && run.underline == state.underline;
}

}  // namespace

void walkAttributes(std::string_view line, std::string& visible, std::vector<StyleRun>& runs) {
    visible.clear();
    runs.clear();
    WalkState state;
    // Text is copied a stretch at a time, between attribute bytes.
    size_t stretchStart = 0;
    auto flush = [&](size_t end) {
        if (end <= stretchStart) return;
        auto start = int32_t(visible.size());
        auto length = int32_t(end - stretchStart);
        visible.append(line.substr(stretchStart, end - stretchStart));
        if (!runs.empty() && sameStyle(runs.back(), state)) {
            runs.back().length += length;
        } else {
            runs.push_back(StyleRun{start, length, state.appliedForeground, state.appliedBackground,
                                    state.bold, state.underline});
        }
    };

    for (size_t pos = 0; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c != kBold && c != kColour && c != kPlain && c != kReverse && c != kUnderline) continue;
        flush(pos);
        switch (c) {
            case kBold:
                state.bold = !state.bold;
                break;
            case kUnderline:
                state.underline = !state.underline;
                break;
            case kReverse:
                state.toggleReverse();
                break;
            case kPlain:
                state.plain();
                break;
            case kColour:
                // A colour byte that ends the line is dropped without effect.
                if (pos + 1 < line.size()) {
                    ColourCode code;
                    pos = readColourCode(line, pos, code);
                    state.applyColourCode(code);
                }
                break;
        }
        stretchStart = pos + 1;
    }
    flush(line.size());
}

}  // namespace quib
