// Web links in shown text.
#include <gtest/gtest.h>

#include <vector>

#include "core/channel/LinkFinder.h"

namespace quib {
namespace {

TEST(LinkFinder, FindsLinksAndWhereTheyEnd) {
    struct Case {
        QString text;
        std::vector<LinkSpan> links;
    };
    const Case cases[] = {
        {"see http://example.com/a?b=1 now", {{4, 24, "http://example.com/a?b=1"}}},
        {"HTTPS://X.org.", {{0, 13, "HTTPS://X.org"}}},
        {"(www.naver.com)", {{1, 13, "http://www.naver.com"}}},
        {"ftp://files.kr/x, https://a.b/c_(d)",
         {{0, 16, "ftp://files.kr/x"}, {18, 17, "https://a.b/c_(d)"}}},
        {QStringLiteral("http://a.kr에서 봐"), {{0, 11, "http://a.kr"}}},
        {"<http://a.b/>", {{1, 11, "http://a.b/"}}},
        {"no links here, www. or http:// alone", {}},
        {"xwww.a.com and xhttp://x", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkFinder::find(c.text), c.links) << c.text.toStdString();
}

}  // namespace
}  // namespace quib
