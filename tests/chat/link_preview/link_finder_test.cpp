/*
 * Checks how the first link is picked out of a message's text and brought into the form used to
 * fetch it. One test goes through whole messages, the other calls the normalising step alone.
 */
#include "chat/link_preview/link_finder.h"

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

struct FinderCase {
    const char* text;
    const char* link;  // normalised; empty: none
};

TEST(LinkFinderTest, FindsAndNormalisesTheFirstLink)
{
    // A link without a scheme gets https, while a given one stays as typed, even in capitals.
    // "1.5" has a dot but is no link.
    const FinderCase cases[] = {
        {"see http://127.0.0.1:8080/x.", "http://127.0.0.1:8080/x"},
        {"(https://example.com/a),", "https://example.com/a"},
        {"HTTPS://Example.com/Path?q=1 and more", "HTTPS://Example.com/Path?q=1"},
        {"www.example.org/page.", "https://www.example.org/page"},
        {"report.pdf", "https://report.pdf"},
        {"first a.com then https://b.com", "https://a.com"},
        {"<https://x.io/p>", "https://x.io/p"},
        {"say \"http://q.com\"", "http://q.com"},
        {"no link here", ""},
        {"", ""},
        {"1.5 litres", ""},
        {"مرحبا https://example.com/ar عربي", "https://example.com/ar"},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinkFinder::normalizedLinkIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.link));
    }
}

TEST(LinkFinderTest, NormaliseStripsOnlyTrailingMarksAndAddsHttps)
{
    // Only marks at the end go; the dot inside "a.b" stays.
    EXPECT_EQ(LinkFinder::normalize(QStringLiteral("  example.com/a.b).,  ")), QStringLiteral("https://example.com/a.b"));
    EXPECT_EQ(LinkFinder::normalize(QStringLiteral("http://x.com")), QStringLiteral("http://x.com"));
    EXPECT_TRUE(LinkFinder::normalize(QStringLiteral(" ..., ")).isEmpty());
}

}  // namespace
}  // namespace orvo::chat
