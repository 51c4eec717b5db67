#pragma once
// Web links in a line of shown text: words beginning with "http://", "https://", "ftp://" or
// "www." (without regard to case).  A link ends at white space, at a character outside printable
// ASCII (Korean particles follow a link directly: "http://a.kr에서"), or at < > " and loses
// trailing punctuation that ends the sentence rather than the address.
#include <QString>
#include <QStringView>
#include <vector>

namespace quib {

struct LinkSpan {
    int start = 0;  // UTF-16 offsets into the text
    int length = 0;
    QString url;  // what to open: a "www." link gets "http://"
    bool operator==(const LinkSpan&) const = default;
};

class LinkFinder {
public:
    static std::vector<LinkSpan> find(QStringView text);
};

}  // namespace quib
