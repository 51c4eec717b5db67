#pragma once
// Attribute bytes written readably in test lines: ^B bold, ^C colour, ^O plain, ^R reverse,
// ^U underline, ^A the CTCP byte.  Everything else is copied as it is.
#include <string>
#include <string_view>

namespace quib::test {

inline std::string ircCodes(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size()) {
            char code = 0;
            switch (text[i + 1]) {
                case 'A':
                    code = 0x01;
                    break;
                case 'B':
                    code = 0x02;
                    break;
                case 'C':
                    code = 0x03;
                    break;
                case 'O':
                    code = 0x0F;
                    break;
                case 'R':
                    code = 0x16;
                    break;
                case 'U':
                    code = 0x1F;
                    break;
            }
            if (code) {
                out.push_back(code);
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace quib::test
