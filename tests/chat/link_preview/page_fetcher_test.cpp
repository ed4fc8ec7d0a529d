/*
 * Calls PageFetcher::fetch directly against the admitted and refused local servers and checks the
 * FetchResult: its error, final address, redirect count and body. The call blocks until the fetch
 * has ended, so results can be checked at once; the cancel test alone runs it on another thread.
 * Limits come from the settings, with one set for pages, which are cut when too long, and one for
 * pictures, which fail instead. Request, connection and byte counts on the servers prove what was
 * not sent or not read.
 */
#include "chat/link_preview/page_fetcher.h"

#include "tests/chat/link_preview/link_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/try_wait.h"

#include <QFuture>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

namespace orvo::chat {
namespace {

using test::PageReply;
using test::pageWithHead;

// 524,288 bytes; it has to equal the page limit in the fixture's settings, as the cut bodies are
// compared with it exactly.
constexpr qint64 kPageLimit = 512 * 1024;

// A gzip body of `total` zero bytes, compressed as the client reads it.
std::function<QByteArray()> gzipOfZeros(qint64 total)
{
    // The stream is zeroed because zlib reads its allocator fields at init, and null there selects
    // the default ones. It is shared because std::function must be copyable; the deleter frees
    // zlib's state before the struct that points to it.
    auto stream = std::shared_ptr<z_stream>(new z_stream{}, [](z_stream* z) {
        deflateEnd(z);
        delete z;
    });
    // 15 is the largest window, and adding 16 asks for a gzip header and trailer in place of
    // zlib's, to match the Content-Encoding the route sends.
    deflateInit2(stream.get(), 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    auto left = std::make_shared<qint64>(total);
    // Kept apart from left: when left reaches 0 that call still has the gzip trailer to return,
    // and only the call after it may return the empty piece that ends the body.
    auto done = std::make_shared<bool>(false);
    return [stream, left, done]() {
        if (*done)
            return QByteArray();
        static const QByteArray zeros(1024 * 1024, '\0');
        // At most 1 MiB is compressed per call, so the 1 GiB body is never held in memory.
        const qint64 piece = std::min<qint64>(*left, zeros.size());
        *left -= piece;
        // zlib's input pointer is not const, but deflate does not write through it, so the shared
        // block of zeros stays as it is.
        stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream->avail_in = uInt(piece);
        QByteArray out(64 * 1024, '\0');
        QByteArray produced;
        // The sync flush forces output from every call. Without it deflate could keep a megabyte
        // of zeros to itself and return nothing, which would read as the end of the body.
        const int flush = *left == 0 ? Z_FINISH : Z_SYNC_FLUSH;
        // A completely filled buffer means that more output may be pending, so deflate is called
        // again until it leaves room.
        do {
            stream->next_out = reinterpret_cast<Bytef*>(out.data());
            stream->avail_out = uInt(out.size());
            deflate(stream.get(), flush);
            produced += out.left(out.size() - qsizetype(stream->avail_out));
        } while (stream->avail_out == 0);
        *done = *left == 0;
        return produced;
    };
}

// Fetches with the fixture's settings unless a test passes its own.
class PageFetcherTest : public ::testing::Test {
protected:
    FetchResult fetchPage(const QString& url, const LinkReaderSettings& settings) const
    {
        // Uses the page limits; the picture test calls PageFetcher::fetch itself to pass the
        // picture limits.
        return PageFetcher::fetch(QUrl(url), settings.page, settings.fetch);
    }
    FetchResult fetchPage(const QString& url) const { return fetchPage(url, fixture.settings()); }

    test::LinkFixture fixture;
};

TEST_F(PageFetcherTest, FollowsThreeRedirectsButNotFour)
{
    auto& server = fixture.admitted;
    server.route("/page", PageReply::html(pageWithHead("<title>t</title>")));
    for (int i = 1; i <= 4; ++i) {
        // /r1 leads to /page and each later one to the one before it, so /r3 needs three redirects
        // and /r4 four. Odd numbers answer 301 and even ones 307, so both kinds are followed
        // within one chain.
        const QByteArray next = i == 1 ? "/page" : "/r" + QByteArray::number(i - 1);
        server.route("/r" + QByteArray::number(i), PageReply::redirect(next, i % 2 ? 301 : 307));
    }
    const FetchResult three = fetchPage(server.url("/r3"));
    ASSERT_TRUE(three.ok()) << int(three.error);
    EXPECT_EQ(three.redirects, 3);
    // The result names the address the body came from, not the one asked for.
    EXPECT_EQ(three.finalUrl, QUrl(server.url("/page")));
    EXPECT_TRUE(three.body.contains("<title>t</title>"));

    const FetchResult four = fetchPage(server.url("/r4"));
    EXPECT_EQ(four.error, FetchError::TooManyRedirects);
    // The one request belongs to /r3: the fetch from /r4 stopped before asking for the page.
    EXPECT_EQ(server.requests("/page"), 1);
}

TEST_F(PageFetcherTest, RefusedAddressesAreNeverReached)
{
    // A real page waits at the refused address, so only the policy can keep its title out.
    fixture.refused.route("/page", PageReply::html(pageWithHead("<title>local</title>")));
    auto& server = fixture.admitted;
    server.route("/to-refused", PageReply::redirect(fixture.refused.url("/page").toUtf8()));
    // A name that resolves to the refused address is refused by the address used.
    server.route("/to-name", PageReply::redirect(QStringLiteral("http://localhost:%1/page").arg(fixture.refused.port()).toUtf8()));

    EXPECT_EQ(fetchPage(server.url("/to-refused")).error, FetchError::Refused);
    EXPECT_EQ(fetchPage(server.url("/to-name")).error, FetchError::Refused);
    // The same address is refused as the first link as well as after a redirect.
    EXPECT_EQ(fetchPage(fixture.refused.url("/page")).error, FetchError::Refused);
    EXPECT_EQ(fixture.refused.connections(), 0);

    // The product's policy refuses the admitted fixture too: no connection at all.
    server.route("/page", PageReply::html(pageWithHead("<title>t</title>")));
    LinkReaderSettings product = LinkReaderSettings::product();
    EXPECT_EQ(fetchPage(server.url("/page"), product).error, FetchError::Refused);
    // Counted by path, because this server has already answered the redirects above.
    EXPECT_EQ(server.requests("/page"), 0);
}

TEST_F(PageFetcherTest, OnlyWebLinksWithoutCredentials)
{
    auto& server = fixture.admitted;
    server.route("/to-file", PageReply::redirect("file:///etc/passwd"));
    server.route("/to-ftp", PageReply::redirect("ftp://127.0.0.1/x"));
    // The target is the fixture's own page, at an address the policy admits, so the user name and
    // password are the one reason to turn it down.
    server.route("/to-user", PageReply::redirect(server.url("/page").replace("http://", "http://user:pw@").toUtf8()));
    server.route("/page", PageReply::html(pageWithHead("<title>t</title>")));
    for (const char* path : {"/to-file", "/to-ftp", "/to-user"}) {
        SCOPED_TRACE(path);
        // BadLink, not Refused: the form of the link decides here, and a redirect target is held
        // to the same rule as the first link.
        EXPECT_EQ(fetchPage(server.url(path)).error, FetchError::BadLink);
    }
    EXPECT_EQ(fetchPage(QStringLiteral("file:///etc/passwd")).error, FetchError::BadLink);
    // A user name without a password is enough.
    EXPECT_EQ(fetchPage(server.url("/page").replace("http://", "http://me@")).error, FetchError::BadLink);
    EXPECT_EQ(server.requests("/page"), 0);
}

TEST_F(PageFetcherTest, SendsNoCookiesRefererOrCredentialsAndUsesNoProxy)
{
    // A second local server stands in for a proxy, and both variables are ones libcurl reads by
    // itself, so a fetch that left them in force would show up in its request count.
    test::PageServer proxy(QHostAddress(QStringLiteral("127.0.0.1")));
    const test::ScopedEnv httpProxy("http_proxy", proxy.url().toUtf8());
    const test::ScopedEnv allProxy("ALL_PROXY", proxy.url().toUtf8());
    auto& server = fixture.admitted;
    PageReply withCookie = PageReply::redirect("/page");
    // The cookie's path covers /page, so a client that kept cookies would send it with the very
    // next request.
    withCookie.headers.emplaceBack("Set-Cookie", "session=secret; Path=/");
    server.route("/start", withCookie);
    server.route("/page", PageReply::html(pageWithHead("<title>t</title>")));

    const FetchResult result = fetchPage(server.url("/start"), fixture.settings({proxy.port()}));
    ASSERT_TRUE(result.ok()) << int(result.error);
    EXPECT_EQ(proxy.requests(), 0);
    const QList<test::ServedRequest> served = server.served();
    // The redirect and the page. Both requests are checked, since a cookie or a referer could
    // appear first in the second.
    ASSERT_EQ(served.size(), 2);
    for (const test::ServedRequest& request : served) {
        for (const char* header : {"cookie", "referer", "authorization", "proxy-authorization"})
            EXPECT_FALSE(request.headers.contains(header)) << header;
        EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Orvo link preview"));
        EXPECT_TRUE(request.headers.value("accept").contains("text/html"));
    }
}

TEST_F(PageFetcherTest, ReadsOnlyHtmlAndOnlySuccess)
{
    auto& server = fixture.admitted;
    server.route("/pdf", PageReply::html("%PDF-1.4 <title>x</title>", "application/pdf"));
    // A page with an empty type is refused rather than guessed at from its content.
    server.route("/none", PageReply::html("<title>x</title>", ""));
    server.route("/xhtml", PageReply::html("<title>x</title>", "application/xhtml+xml"));
    // The error page is HTML with a title, so its status alone makes it fail.
    PageReply missing = PageReply::html(pageWithHead("<title>Not found</title>"));
    missing.status = 404;
    server.route("/missing", missing);
    EXPECT_EQ(fetchPage(server.url("/pdf")).error, FetchError::WrongType);
    EXPECT_EQ(fetchPage(server.url("/none")).error, FetchError::WrongType);
    EXPECT_TRUE(fetchPage(server.url("/xhtml")).ok());
    EXPECT_EQ(fetchPage(server.url("/missing")).error, FetchError::HttpStatus);
}

TEST_F(PageFetcherTest, LongAndCompressedBodiesStopAtTheLimit)
{
    auto& server = fixture.admitted;
    // About 38 times the page limit, so the fetch can stop long before the end.
    constexpr qint64 twentyMb = 20LL * 1000 * 1000;
    server.route("/big", [](const test::ServedRequest&) {
        PageReply reply;
        auto sent = std::make_shared<qint64>(0);
        reply.next = [sent]() {
            // The first piece is padded to 64 KiB like the rest, so exactly eight pieces make up
            // the page limit.
            QByteArray piece = *sent == 0 ? QByteArray("<html><head><title>Big</title></head><body>") : QByteArray();
            piece += QByteArray(64 * 1024 - piece.size(), 'x');
            if (*sent >= twentyMb)
                return QByteArray();
            *sent += piece.size();
            return piece;
        };
        return reply;
    });
    server.route("/bomb", [](const test::ServedRequest&) {
        PageReply reply;
        reply.headers.emplaceBack("Content-Encoding", "gzip");
        // 1 GiB of zeros once unpacked, but very small on the wire.
        reply.next = gzipOfZeros(1LL << 30);
        return reply;
    });

    const FetchResult big = fetchPage(server.url("/big"));
    // A page cut at the limit is still a success, since its head comes first.
    ASSERT_TRUE(big.ok()) << int(big.error);
    EXPECT_TRUE(big.cut);
    EXPECT_EQ(big.body.size(), kPageLimit);
    EXPECT_TRUE(big.body.startsWith("<html><head><title>Big</title>"));

    const FetchResult bomb = fetchPage(server.url("/bomb"));
    ASSERT_TRUE(bomb.ok()) << int(bomb.error);
    EXPECT_TRUE(bomb.cut);
    // The limit counts unpacked bytes; counting those received would have let a far larger body
    // through.
    EXPECT_EQ(bomb.body.size(), kPageLimit);
    // The client hung up long before the server could send it all.
    ORVO_TRY_VERIFY(server.bytesSent("/big") > 0);
    EXPECT_LT(server.bytesSent("/big"), twentyMb);
    EXPECT_LT(server.bytesSent("/bomb"), 4 * 1024 * 1024);
}

TEST_F(PageFetcherTest, PicturesOverTheLimitOrOfOtherTypesFail)
{
    auto& server = fixture.admitted;
    // 3 MiB is over the picture limit. Unlike a page, a picture is not cut short and kept: the
    // fetch fails.
    server.route("/big.png", PageReply::html(QByteArray(3 * 1024 * 1024, 'p'), "image/png"));
    server.route("/pic.svg", PageReply::html("<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"));
    // These bytes are not a real PNG, yet the fetch succeeds: it goes by the declared type and the
    // size and leaves decoding to others.
    server.route("/small.png", PageReply::html(QByteArray(1000, 'p'), "image/png"));
    const LinkReaderSettings settings = fixture.settings();
    EXPECT_EQ(PageFetcher::fetch(QUrl(server.url("/big.png")), settings.picture, settings.fetch).error,
              FetchError::TooLarge);
    EXPECT_EQ(PageFetcher::fetch(QUrl(server.url("/pic.svg")), settings.picture, settings.fetch).error,
              FetchError::WrongType);
    EXPECT_TRUE(PageFetcher::fetch(QUrl(server.url("/small.png")), settings.picture, settings.fetch).ok());
}

TEST_F(PageFetcherTest, SlowServerEndsAtTheTimeLimitAndCancelStops)
{
    auto& server = fixture.admitted;
    const auto slow = [](const test::ServedRequest&) {
        PageReply reply;
        // Data keeps coming ten times a second, so a limit on silence would never end this fetch;
        // the limit on total time must.
        reply.intervalMs = 100;
        reply.next = [] { return QByteArray("<"); };
        return reply;
    };
    server.route("/slow", slow);
    LinkReaderSettings settings = fixture.settings();
    settings.page.timeout = std::chrono::milliseconds(700);
    EXPECT_EQ(fetchPage(server.url("/slow"), settings).error, FetchError::TimedOut);

    // Going away stops a fetch under way.
    settings.page.timeout = std::chrono::seconds(30);
    // The flag is held by a shared pointer, so the copy of the settings given to the other thread
    // sees the store made below.
    settings.fetch.cancelled = std::make_shared<std::atomic_bool>(false);
    QFuture<FetchResult> running =
        QtConcurrent::run([this, settings, url = server.url("/slow")] { return fetchPage(url, settings); });
    // The first fetch above already counts as one; the second request shows that this one has
    // reached the server.
    ORVO_TRY_COMPARE(server.requests("/slow"), 2);
    settings.fetch.cancelled->store(true);
    ORVO_TRY_VERIFY(running.isFinished());
    EXPECT_EQ(running.result().error, FetchError::Cancelled);
}

}  // namespace
}  // namespace orvo::chat
