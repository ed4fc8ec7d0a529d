/*
 * Runs LinkPreviewProvider against two local HTTP servers, one whose address the fetch policy
 * admits and one it refuses. A first ask for a message's card returns nothing and starts the
 * fetch; signals tell when it has ended, and a second ask gets the card, or nothing if the page
 * gave none. Most tests leave that sequence to resolved(), while those about timing, sharing or
 * going away ask directly and watch the signals. Request and connection counts on the servers then
 * show what was really fetched, and how often.
 */
#include "chat/link_preview/link_preview_provider.h"

#include "chat/link_preview/link_finder.h"
#include "chat/link_preview/link_page_reader.h"
#include "tests/chat/link_preview/link_fixture.h"
#include "tests/chat/link_preview/test_pictures.h"
#include "tests/support/try_wait.h"

#include <QSignalSpy>
#include <QThread>
#include <QStringEncoder>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orvo::chat {
namespace {

using test::PageReply;
using test::pageWithHead;

// An empty title or description stands for a card without that text, which is not the same as no
// card: "picture only" expects "" and a card, "script title" expects nullptr and none.
struct CardCase {
    const char* name;
    QByteArray head;
    const char* title;        // expected; nullptr: no card at all
    const char* description;
    bool picture;
};

// Holds the servers, and the provider that a test builds through provider(). The helpers keep to
// one order: route the page, ask for its card, wait for the link to end, ask again.
class LinkPreviewProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture's 600x300 has the same 2:1 shape as the 280x140 card size set in provider(),
        // so scaling it down fills the card exactly.
        auto& server = fixture.admitted;
        server.route("/pic.png", PageReply::html(test::encoded(test::halves(QSize(600, 300)), "png"), "image/png"));
        server.route("/pic.svg", PageReply::html("<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>",
                                                 "image/svg+xml"));
        // SetUp runs before every test, so the big picture is encoded once and kept for the whole
        // process.
        static const QByteArray huge = test::hugeBlankPng(30'000);
        server.route("/huge.png", PageReply::html(huge, "image/png"));
    }

    // Builds a new provider in place of the last one, so a reference from an earlier call must not
    // be used after it. The picture size is set here, before any ask, because tests compare card
    // pictures with it.
    LinkPreviewProvider& provider(const LinkReaderSettings& settings)
    {
        provider_ = std::make_unique<LinkPreviewProvider>(std::make_shared<LinkPageReader>(settings));
        provider_->setPictureSize(QSize(280, 140));
        return *provider_;
    }
    LinkPreviewProvider& provider() { return provider(fixture.settings()); }

    // The card of one message once its link's fetch has ended.
    std::optional<LinkPreview> resolved(LinkPreviewProvider& cards, const QString& messageId, const QString& text,
                                        int timeoutMs = 5000)
    {
        const QString link = LinkFinder::normalizedLinkIn(text);
        // This ask starts the fetch if the link is new. If the link has already ended, its result
        // is the final answer.
        std::optional<LinkPreview> card = cards.previewFor(messageId, text);
        // A link that has already ended is not waited for: its signal has come and gone, and the
        // wait would last the whole timeout.
        if (!cards.isResolved(link)) {
            QSignalSpy ended(&cards, &LinkPreviewProvider::linkResolved);
            // linkResolved may be about another link, so the loop checks this one after every
            // signal. The timeout starts anew with each wait, and a wait without a signal ends the
            // loop.
            while (!cards.isResolved(link) && ended.wait(timeoutMs)) {
            }
            // The first ask came before the fetch had ended and so had no card; this one picks up
            // the result.
            card = cards.previewFor(messageId, text);
        }
        // Tells a fetch that never ended from a page without a card, as both return nothing. An
        // ASSERT cannot be used here, because it returns without a value.
        EXPECT_TRUE(cards.isResolved(link)) << link.toStdString();
        return card;
    }

    // Puts the page on the admitted server and returns its full address. The head goes in as raw
    // bytes, so a test may use any encoding and name it in contentType.
    QString pageAt(const QByteArray& path, const QByteArray& head, const QByteArray& contentType = "text/html")
    {
        fixture.admitted.route(path, PageReply::html(pageWithHead(head), contentType));
        return fixture.admitted.url(path);
    }

    // Declared before provider_, so it is destroyed after it: the servers are still there while
    // the provider stops its fetches.
    test::LinkFixture fixture;
    std::unique_ptr<LinkPreviewProvider> provider_;
};

TEST_F(LinkPreviewProviderTest, CardsShowWhatThePageHas)
{
    const QByteArray image = "<meta property=og:image content=/pic.png>";
    // The refused server has a real picture at this path, so a card without one cannot be put down
    // to a missing file.
    fixture.refused.route("/pic.png", PageReply::html(test::encoded(test::halves(QSize(60, 30)), "png"), "image/png"));
    // The last row's head ends inside an open meta tag; the ">" added here closes it after the
    // address.
    const QByteArray refusedPicture = fixture.refused.url("/pic.png").toUtf8() + ">";
    // A picture that cannot be shown costs the card just its picture: "svg picture" keeps the
    // title T. "svg picture alone" has no text to fall back on and gives no card.
    const CardCase cases[] = {
        {"all three", "<meta property=og:title content=Title><meta property=og:description content=Text>" + image,
         "Title", "Text", true},
        {"title only", "<title>Only title</title>", "Only title", "", false},
        {"picture only", image, "", "", true},
        {"markup title", "<title><b>x</b><img src=/pic.png?from-title></title>", "<b>x</b><img src=/pic.png?from-title>",
         "", false},
        {"script title", "<script>document.title='x';document.write('<title>Script</title>')</script>", nullptr, "",
         false},
        {"svg picture", "<title>T</title><meta property=og:image content=/pic.svg>", "T", "", false},
        {"huge picture", "<title>T</title><meta property=og:image content=/huge.png>", "T", "", false},
        {"svg picture alone", "<meta property=og:image content=/pic.svg>", nullptr, "", false},
        {"picture at a refused address", "<title>T</title><meta property=og:image content=" + refusedPicture, "T", "",
         false},
    };
    LinkPreviewProvider& cards = provider();
    int index = 0;
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = pageAt("/case" + QByteArray::number(index), c.head);
        // The index moves on only here, after the address was built from it, so page /case0 goes
        // with message "0". A path and message of its own keeps one case's result out of the next.
        const std::optional<LinkPreview> card = resolved(cards, QString::number(index++), url);
        if (!c.title) {
            EXPECT_FALSE(card);
            continue;
        }
        ASSERT_TRUE(card);
        EXPECT_EQ(card->url, url);
        EXPECT_EQ(card->metadata.title, QString::fromUtf8(c.title));
        EXPECT_EQ(card->metadata.description, QString::fromUtf8(c.description));
        EXPECT_EQ(card->hasPicture(), c.picture);
        if (c.picture) {
            // This is the size set in provider(), not the 600x300 of the served file.
            EXPECT_EQ(card->picture.size(), QSize(280, 140));
        }
    }
    // The img tag inside the "markup title" case is plain text, so its address must not be
    // requested.
    EXPECT_EQ(fixture.admitted.requests("/pic.png?from-title"), 0);
    EXPECT_EQ(fixture.refused.connections(), 0);
}

TEST_F(LinkPreviewProviderTest, PicturesPastTheBudgetAreDroppedAndFetchedAgainWhenAsked)
{
    LinkPreviewProvider& cards = provider();
    // At four bytes a pixel one picture takes 280 * 140 * 4 = 156,800 bytes and the budget is
    // 235,200. One fits; two need 313,600, so the second pushes the first out.
    cards.setPictureBudget(280 * 140 * 4 * 3 / 2);  // one and a half pictures
    // The differing queries make two picture addresses with a request count each, though both
    // serve the same bytes.
    const QString first = pageAt("/first", "<title>1</title><meta property=og:image content=/pic.png?1>");
    const QString second = pageAt("/second", "<title>2</title><meta property=og:image content=/pic.png?2>");
    const QByteArray png = test::encoded(test::halves(QSize(600, 300)), "png");
    fixture.admitted.route("/pic.png?1", PageReply::html(png, "image/png"));
    fixture.admitted.route("/pic.png?2", PageReply::html(png, "image/png"));
    ASSERT_TRUE(resolved(cards, QStringLiteral("1"), first)->hasPicture());
    ASSERT_TRUE(resolved(cards, QStringLiteral("2"), second)->hasPicture());

    // Created after both cards have ended, so the first signal it records comes from fetching the
    // dropped picture again.
    QSignalSpy ready(&cards, &LinkPreviewProvider::previewReady);
    // The card comes back at once with its texts but no picture, and this ask also starts the new
    // picture fetch.
    const std::optional<LinkPreview> dropped = cards.previewFor(QStringLiteral("1"), first);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->hasPicture());
    EXPECT_EQ(dropped->metadata.title, QStringLiteral("1"));
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("1"));
    EXPECT_TRUE(cards.previewFor(QStringLiteral("1"), first)->hasPicture());
    // The budget still holds one picture, so the return of the first has pushed out the second.
    EXPECT_FALSE(cards.previewFor(QStringLiteral("2"), second)->hasPicture());
    // The picture was fetched twice but the page once: the page's texts outlive its dropped
    // picture.
    EXPECT_EQ(fixture.admitted.requests("/pic.png?1"), 2);
    EXPECT_EQ(fixture.admitted.requests("/first"), 1);
}

TEST_F(LinkPreviewProviderTest, LongTitlesArabicPagesAndHugeBodies)
{
    LinkPreviewProvider& cards = provider();
    const QString longUrl = pageAt("/long", "<title>" + QByteArray(1000, 'L') + "</title>");
    const std::optional<LinkPreview> longCard = resolved(cards, QStringLiteral("a"), longUrl);
    ASSERT_TRUE(longCard);
    // Of the 1000 letters served, 200 remain.
    EXPECT_EQ(longCard->metadata.title, QString(200, QLatin1Char('L')));

    const QString arabic = QString::fromUtf8("أخبار اليوم: الطقس معتدل");
    QStringEncoder encoder("windows-1256");
    const QString arabicUrl = pageAt("/ar", "<title>" + encoder(arabic) + "</title>", "text/html; charset=windows-1256");
    const std::optional<LinkPreview> arabicCard = resolved(cards, QStringLiteral("b"), arabicUrl);
    ASSERT_TRUE(arabicCard);
    EXPECT_EQ(arabicCard->metadata.title, arabic);

    fixture.admitted.route("/big", [](const test::ServedRequest&) {
        PageReply reply;
        // Made anew for each request, so every response starts at its first piece.
        auto sent = std::make_shared<qint64>(0);
        reply.next = [sent] {
            // An empty piece ends the body.
            if (*sent >= 20'000'000)
                return QByteArray();
            // The title is in the first piece and blanks follow, so a reader that stops early has
            // already seen it.
            QByteArray piece = *sent ? QByteArray(65536, ' ') : pageWithHead("<title>Big page</title>");
            *sent += piece.size();
            return piece;
        };
        return reply;
    });
    const std::optional<LinkPreview> big = resolved(cards, QStringLiteral("c"), fixture.admitted.url("/big"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->metadata.title, QStringLiteral("Big page"));

    // The body has a title, but the declared type is not HTML, so there is no card.
    EXPECT_FALSE(resolved(cards, QStringLiteral("d"), pageAt("/pdf", "<title>pdf</title>", "application/pdf")));
}

TEST_F(LinkPreviewProviderTest, RedirectsToRefusedAddressesOrTooManyGiveNoCard)
{
    // This page has a title, so reaching it would produce a card and fail the test.
    fixture.refused.route("/page", PageReply::html(pageWithHead("<title>Router admin</title>")));
    auto& server = fixture.admitted;
    server.route("/to-refused", PageReply::redirect(fixture.refused.url("/page").toUtf8()));
    pageAt("/r0", "<title>end</title>");
    // Each page redirects to the one numbered below it, so /r3 takes three redirects to reach /r0
    // and /r4 takes four.
    for (int i = 1; i <= 4; ++i)
        server.route("/r" + QByteArray::number(i), PageReply::redirect("/r" + QByteArray::number(i - 1)));
    LinkPreviewProvider& cards = provider();
    EXPECT_FALSE(resolved(cards, QStringLiteral("1"), server.url("/to-refused")));
    EXPECT_FALSE(resolved(cards, QStringLiteral("2"), server.url("/r4")));
    EXPECT_TRUE(resolved(cards, QStringLiteral("3"), server.url("/r3")));
    // Counts connections rather than requests: the refused address must not even be connected to.
    EXPECT_EQ(fixture.refused.connections(), 0);
    // The single request comes from /r3; the walk from /r4 gave up before reaching the end.
    EXPECT_EQ(server.requests("/r0"), 1);
}

TEST_F(LinkPreviewProviderTest, OneFetchPerLinkSharedByMessages)
{
    const QString url = pageAt("/shared", "<title>Shared</title>");
    pageAt("/x", "<title>X</title>");
    // Every connection is opened off the UI thread.
    auto uiThreadConnects = std::make_shared<std::atomic_int>(0);
    LinkReaderSettings settings = fixture.settings();
    // Wraps the fixture's own policy: it notes which thread asks, then gives the same answer as
    // before. The counter is shared and atomic because the policy is copied with the settings and
    // called from other threads.
    settings.fetch.policy = AddressPolicy::admitting(
        [uiThreadConnects, admitted = fixture.settings().fetch.policy](const QHostAddress& address, quint16 port) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++*uiThreadConnects;
            return admitted.admits(address, port);
        });
    LinkPreviewProvider& cards = provider(settings);
    QSignalSpy ready(&cards, &LinkPreviewProvider::previewReady);
    QSignalSpy changed(&cards, &LinkPreviewProvider::previewChanged);
    EXPECT_FALSE(cards.previewForLink(url));
    // The two messages differ in text but hold the same link, as the comma after it in the second
    // is not part of it. Both ask before the fetch has ended, so both must be told.
    EXPECT_FALSE(cards.previewFor(QStringLiteral("m1"), QStringLiteral("look ") + url));
    EXPECT_FALSE(cards.previewFor(QStringLiteral("m2"), url + QStringLiteral(", again")));
    ORVO_TRY_COMPARE(ready.count(), 2);
    // Compared as a set, so the order in which the two messages are told does not matter.
    const QSet<QString> notified{ready.at(0).at(0).toString(), ready.at(1).at(0).toString()};
    EXPECT_EQ(notified, (QSet<QString>{QStringLiteral("m1"), QStringLiteral("m2")}));
    // previewReady comes once per waiting message, previewChanged once per link.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), url);
    EXPECT_TRUE(cards.previewForLink(url));
    EXPECT_TRUE(cards.previewFor(QStringLiteral("m1"), url));
    EXPECT_TRUE(cards.previewFor(QStringLiteral("m2"), url));
    // m3 never waited for the fetch; it gets the kept result on its first ask.
    EXPECT_TRUE(cards.previewFor(QStringLiteral("m3"), url));
    EXPECT_EQ(fixture.admitted.requests("/shared"), 1);
    EXPECT_EQ(cards.pageFetches(), 1);

    // The final stop is not part of the link.
    const std::optional<LinkPreview> x = resolved(cards, QStringLiteral("m4"), QStringLiteral("see ") + fixture.admitted.url("/x") + ".");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->url, fixture.admitted.url("/x"));
    EXPECT_EQ(fixture.admitted.requests("/x"), 1);
    EXPECT_EQ(uiThreadConnects->load(), 0);
}

TEST_F(LinkPreviewProviderTest, AFileNameIsTriedOnceOverHttps)
{
    // report.pdf:443 is sent to the fixture, which speaks no TLS: one connection, no card.
    LinkReaderSettings settings = fixture.settings();
    // The form is host:port:connect-host:connect-port, as libcurl takes it. The connection for
    // report.pdf goes to the fixture's port, with no name lookup.
    settings.fetch.connectTo = {QStringLiteral("report.pdf:443:127.0.0.1:%1").arg(fixture.admitted.port())};
    LinkPreviewProvider& cards = provider(settings);
    EXPECT_FALSE(resolved(cards, QStringLiteral("1"), QStringLiteral("see report.pdf")));
    EXPECT_FALSE(resolved(cards, QStringLiteral("2"), QStringLiteral("report.pdf again")));
    // A failed fetch also counts as resolved, which is why the second message did not start
    // another.
    EXPECT_TRUE(cards.isResolved(QStringLiteral("https://report.pdf")));
    EXPECT_EQ(fixture.admitted.connections(), 1);
    // The connection arrives, but the TLS handshake fails, so no HTTP request is ever read from
    // it.
    EXPECT_EQ(fixture.admitted.requests(), 0);
}

TEST_F(LinkPreviewProviderTest, TheProductPolicyMakesNoRequestToTheFixture)
{
    const QString url = pageAt("/page", "<title>local</title>");
    // The page exists and has a title, so the product's settings alone stand between it and a
    // card.
    LinkPreviewProvider& cards = provider(LinkReaderSettings::product());
    EXPECT_FALSE(resolved(cards, QStringLiteral("1"), url));
    EXPECT_EQ(fixture.admitted.connections(), 0);
}

TEST_F(LinkPreviewProviderTest, GoingAwayStopsFetchesUnderWayInsteadOfWaitingThemOut)
{
    fixture.admitted.route("/silent", [](const test::ServedRequest&) {
        PageReply reply;
        // One piece a minute and no end: within the time of this test, nothing the server does can
        // finish the fetch.
        reply.intervalMs = 60'000;
        reply.next = [] { return QByteArray(" "); };
        return reply;
    });
    LinkPreviewProvider& cards = provider();
    EXPECT_FALSE(cards.previewFor(QStringLiteral("1"), fixture.admitted.url("/silent")));
    // Waits until the request has reached the server, so that the reset below meets a fetch that
    // is really under way.
    ORVO_TRY_COMPARE(fixture.admitted.requests("/silent"), 1);
    QElapsedTimer clock;
    clock.start();
    // The destructor runs here, inside the measured time. The reference cards is dead after this
    // line.
    provider_.reset();
    // Well before the fetch's own 8 s limit.
    EXPECT_LT(clock.elapsed(), 4'000);
}

TEST_F(LinkPreviewProviderTest, ASlowPageGivesNoCardAfterEightSecondsAndIsNotFetchedAgain)
{
    fixture.admitted.route("/slow", [](const test::ServedRequest&) {
        PageReply reply;
        // A byte every second keeps the connection busy, so what ends the fetch is its total time
        // and not a silent server.
        reply.intervalMs = 1000;
        reply.next = [] { return QByteArray("<"); };
        return reply;
    });
    LinkPreviewProvider& cards = provider();
    const QString url = fixture.admitted.url("/slow");
    QElapsedTimer clock;
    clock.start();
    // The usual 5 s wait would give up before the fetch's 8 s limit, so this one gets 20 s.
    EXPECT_FALSE(resolved(cards, QStringLiteral("1"), url, 20'000));
    // Leaves 100 ms below the 8 s limit for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 7'900);
    // The failure is remembered, so this returns without waiting, as the request count below
    // confirms.
    EXPECT_FALSE(resolved(cards, QStringLiteral("2"), url));
    EXPECT_EQ(fixture.admitted.requests("/slow"), 1);
}

// A page read already ended when the provider asks for it (a small page on a
// busy machine) is still answered on the next turn: the ask shows no card and
// tells nobody inside itself, then the message waiting for it is told.
class EndedReads : public LinkPageReader {
public:
    using LinkPageReader::LinkPageReader;
    // Returns a future that has already finished. No request is made, so /ready needs no route,
    // and the page names no picture that would have to be fetched afterwards.
    QFuture<std::optional<PageMetadata>> readPage(const QString&) override
    {
        PageMetadata page;
        page.title = QStringLiteral("Ready");
        return QtFuture::makeReadyFuture(std::optional<PageMetadata>(page));
    }
};

TEST_F(LinkPreviewProviderTest, AReadEndedBeforeTheAskIsAnsweredOnTheNextTurn)
{
    LinkPreviewProvider cards(std::make_shared<EndedReads>(fixture.settings()));
    QSignalSpy ready(&cards, &LinkPreviewProvider::previewReady);
    QSignalSpy resolvedLinks(&cards, &LinkPreviewProvider::linkResolved);
    const QString url = fixture.admitted.url("/ready");
    EXPECT_FALSE(cards.previewFor(QStringLiteral("m1"), url));
    // No event loop has run since the ask, so a signal counted here could only have been sent from
    // inside previewFor.
    EXPECT_EQ(resolvedLinks.count(), 0) << "answered inside the ask";
    EXPECT_EQ(ready.count(), 0);
    ORVO_TRY_COMPARE(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("m1"));
    const std::optional<LinkPreview> card = cards.previewFor(QStringLiteral("m1"), url);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->metadata.title, QStringLiteral("Ready"));
}

}  // namespace
}  // namespace orvo::chat
