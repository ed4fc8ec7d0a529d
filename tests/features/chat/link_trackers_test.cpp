// Tracker stripping as tables: what a message text is sent as, the links
// found in it, and the tracking names compared without regard to case.
#include "app/features/chat/models/link_trackers.h"

#include <gtest/gtest.h>

using orvo::LinkTrackers;

namespace {

// Pins down how tracking parameters are taken out of links, from whole messages to single names.
// The first test runs a table of texts through the full rewriting, the second checks which parts
// of a text count as links, and the last covers one link and the name check alone. The tables
// explain each other: a link the finder cuts short cannot have its trackers removed.
struct SentAs {
    const char* text;
    const char* sent;
};

TEST(LinkTrackers, MessageTextIsSentWithoutTrackers)
{
    const SentAs cases[] = {
        {"https://shop.com/p?id=7&utm_source=x&fbclid=y", "https://shop.com/p?id=7"},
        {"look: https://shop.com/p?id=7&utm_source=x&fbclid=y !", "look: https://shop.com/p?id=7 !"},
        {"https://a.com/x?gclid=1", "https://a.com/x?"},
        {"shop.com/item?UTM_Source=x", "https://shop.com/item?"},
        {"shop.com/item?q=1", "shop.com/item?q=1"},
        {"https://a.com/?ref=1&referrer=2", "https://a.com/?referrer=2"},
        {"https://a.com/?trkinfo=1&TRKINFO=2&k=v", "https://a.com/?k=v"},
        {"https://a.com/?a=&si=1", "https://a.com/?a"},
        {"https://a.com/?q=a%20b&si=1", "https://a.com/?q=a+b"},
        {"https://a.com/?p=a/b&si=1", "https://a.com/?p=a%2Fb"},
        {"https://a.com/?p=%D8%B3%D9%84%D8%A7%D9%85&si=1", "https://a.com/?p=%D8%B3%D9%84%D8%A7%D9%85"},
        {"https://a.com/p?id=1&si=2#top", "https://a.com/p?id=1#top"},
        {"HTTPS://A.com/p?si=2", "HTTPS://A.com/p?"},
        // The same link twice: both places.
        {"https://a.com/?si=1 and https://a.com/?si=1", "https://a.com/? and https://a.com/?"},
        // A repeated parameter keeps all its values, in order.
        {"https://a.com/?tag=a&tag=b&utm_source=x", "https://a.com/?tag=a&tag=b"},
        {"https://a.com/?tag=a&utm_source=x&b=1&tag=b", "https://a.com/?tag=a&b=1&tag=b"},
        // A shorter link inside a longer one is not rewritten inside it.
        {"shop.com/p?si=1 www.shop.com/p?si=1", "https://shop.com/p? https://www.shop.com/p?"},
        {"shop.com?utm_source=x", "shop.com?utm_source=x"},
        {"https://a.com/plain", "https://a.com/plain"},
        {"https://a.com/#x?si=1", "https://a.com/#x?si=1"},
        {"https://exa[mple.com/?utm_source=x", "https://exa[mple.com/?utm_source=x"},
        {"https://a.com/?%zz=1&si=2", "https://a.com/?%zz=1&si=2"},
        {"no links here", "no links here"},
        {"", ""},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each failing row, named by its input
    // text.
    for (const SentAs& c : cases)
        EXPECT_EQ(LinkTrackers::processTextLinksForTrackers(QString::fromUtf8(c.text)), QString::fromUtf8(c.sent))
            << c.text;
}

TEST(LinkTrackers, FindsLinksByTheirThreeForms)
{
    EXPECT_EQ(LinkTrackers::extractUrlsFromText(QStringLiteral("see http://x.io/a, www.b.net and shop.com/p?q=1 a.b")),
              (QStringList{"http://x.io/a,", "www.b.net", "shop.com/p?q=1"}));
    // A bare domain stops before a "?" that has no "/" before it.
    EXPECT_EQ(LinkTrackers::extractUrlsFromText(QStringLiteral("shop.com?utm_source=x")), QStringList{"shop.com"});
    // Repeats are kept, one entry for each place in the text.
    EXPECT_EQ(LinkTrackers::extractUrlsFromText(QStringLiteral("ab.com ab.com")), (QStringList{"ab.com", "ab.com"}));
    EXPECT_TRUE(LinkTrackers::extractUrlsFromText({}).isEmpty());
}

TEST(LinkTrackers, OneLinkReportsWhetherItHadTrackers)
{
    const auto bare = LinkTrackers::checkAndStripTrackers(QStringLiteral(" shop.com/item?q=1 "));
    EXPECT_FALSE(bare.hadTrackers);
    // Without a tracker the input comes back unchanged, down to the spaces around it and the
    // missing scheme.
    EXPECT_EQ(bare.url, QStringLiteral(" shop.com/item?q=1 "));
    const auto tracked = LinkTrackers::checkAndStripTrackers(QStringLiteral("shop.com/item?q=1&fbclid=2"));
    EXPECT_TRUE(tracked.hadTrackers);
    EXPECT_EQ(tracked.url, QStringLiteral("https://shop.com/item?q=1"));
    for (const char* name : {"utm_source", "UTM_SOURCE", "trkInfo", "trkinfo", "_hsenc", "vero_id", "si"})
        EXPECT_TRUE(LinkTrackers::isTrackingParameter(QString::fromLatin1(name))) << name;
    // Names are not matched by their beginning alone: "sid" passes although "si" is a tracker, and
    // so does a bare "utm". An empty name is no tracker either.
    for (const char* name : {"referrer", "id", "utm", "sid", ""})
        EXPECT_FALSE(LinkTrackers::isTrackingParameter(QString::fromLatin1(name))) << name;
}

}  // namespace
