#pragma once
// How tests write the bytes they expect: Korean as UTF-8 literals, turned into the CP949 bytes
// the program deals in; attribute bytes written readably as ^B bold, ^C colour, ^O plain,
// ^R reverse, ^U underline, ^A the CTCP byte.
#include <string>
#include <string_view>

#include "core/platform/Cp949.h"

namespace quib::test {

// The CP949 bytes of a UTF-8 text.
inline std::string k(const std::string& utf8) {
    return cp949::fromUtf8(utf8);
}

// The attribute codes written as ^B, ^C, ... turned into their bytes; everything else is
// copied as it is.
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
