/*
 * Feeds HTML bytes and a content type to PageMetadataParser::parse and checks the title,
 * description and picture address that come back. The bytes are decoded first, by byte order mark,
 * header or meta label; then texts are chosen, with the head before the body and Open Graph before
 * the plain elements; last they are cleaned and cut, and picture addresses are resolved against
 * the page's. No network is involved, and parsed() supplies the same page address throughout.
 */
#include "chat/link_preview/page_metadata_parser.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

// The page lies two folders deep, so a relative picture address shows whether it was resolved:
// ../img/pic.png becomes /a/img/pic.png.
const QUrl kPage(QStringLiteral("https://news.example.com/a/b/page.html"));

PageMetadata parsed(const QByteArray& html, const QByteArray& contentType = "text/html; charset=utf-8")
{
    return PageMetadataParser::parse(html, contentType, kPage);
}

// Whether Qt knows this encoding depends on how it was built, so a missing one is reported here
// and not as a puzzling text mismatch later.
QByteArray inWindows1256(const QString& text)
{
    QStringEncoder encoder("windows-1256");
    EXPECT_TRUE(encoder.isValid());
    return encoder(text);
}

TEST(PageMetadataParserTest, OpenGraphWinsOverTitleAndDescription)
{
    // The plain title and description come first in the source, so taking the first text found
    // would give the wrong answer. The attributes also mix quoted and unquoted values, and &amp;
    // must arrive as a single character.
    const PageMetadata metadata = parsed(
        "<html><head><title>Plain</title><meta name=description content='Plain text'>"
        "<meta property='og:title' content='Graph &amp; Title'><meta property=og:description content='Graph text'>"
        "<meta property='og:image' content='../img/pic.png'></head><body></body></html>");
    EXPECT_EQ(metadata.title, QStringLiteral("Graph & Title"));
    EXPECT_EQ(metadata.description, QStringLiteral("Graph text"));
    EXPECT_EQ(metadata.imageUrl, QStringLiteral("https://news.example.com/a/img/pic.png"));
}

TEST(PageMetadataParserTest, FallsBackToTitleElementAndDescriptionMeta)
{
    // There is no head element, the name is capitalised and the title spans two lines: runs of
    // spaces and line breaks become one space and the ends are trimmed.
    const PageMetadata metadata = parsed("<title> Only\n  the   title </title><meta name='Description' content='d'>");
    EXPECT_EQ(metadata.title, QStringLiteral("Only the title"));
    EXPECT_EQ(metadata.description, QStringLiteral("d"));
    EXPECT_TRUE(metadata.imageUrl.isEmpty());
    // The head is read first; what only the body has still counts.
    EXPECT_EQ(parsed("<head><script>var b = 1;</script></head><BODY class=x><meta property=og:title content=InBody>")
                  .title,
              QStringLiteral("InBody"));
    // Open Graph wins within the head, but a title found in the head is not replaced by one from
    // the body.
    EXPECT_EQ(parsed("<title>Head</title><body><meta property=og:title content=Body>").title, QStringLiteral("Head"));
}

TEST(PageMetadataParserTest, MarkupInTheTitleIsTextAndScriptsWriteNothing)
{
    // HTML reads everything up to the closing title tag as text, so the b and img tags belong to
    // the title and no picture is taken from them.
    const PageMetadata markup = parsed("<head><title><b>x</b><img src=http://127.0.0.2/t.png></title></head>");
    EXPECT_EQ(markup.title, QStringLiteral("<b>x</b><img src=http://127.0.0.2/t.png>"));
    EXPECT_TRUE(markup.imageUrl.isEmpty());

    // Each title or meta here sits where it does not describe the page: in script text, in
    // noscript, in a template and in an svg drawing. None may be picked up, so the result is
    // empty.
    const PageMetadata scripted = parsed(
        "<head><script>document.write('<title>From script</title>');"
        "var s = \"<meta property='og:title' content='Nope'>\";</script>"
        "<style>title{}</style><noscript><meta property=og:image content=/n.png></noscript>"
        "<template><title>T</title></template></head><body><svg><title>Icon</title></svg></body>");
    EXPECT_TRUE(scripted.isEmpty()) << scripted.title.toStdString();
}

TEST(PageMetadataParserTest, TextsAreCutAndCleaned)
{
    const QByteArray longTitle(1000, 'a');
    const PageMetadata metadata = parsed("<title>" + longTitle + "</title><meta name=description content='"
                                         + QByteArray(1000, 'b') + "'>");
    // Both texts are plain ASCII, so their size in UTF-16 units equals the number of characters
    // allowed.
    EXPECT_EQ(metadata.title.size(), PageMetadataParser::kMaxTitle);
    EXPECT_EQ(metadata.description.size(), PageMetadataParser::kMaxDescription);

    // Controls and direction overrides (which would reorder what follows) go; emoji stay whole.
    const PageMetadata cleaned = parsed("<title>a&#1;b\x7f&#x202E;c&#x9d;&#10;d &#x1F600;&#xFEFF;</title>");
    // The invisible characters between a, b and c vanish without leaving a gap, while the line
    // break before d turns into a space. The byte order mark after the emoji goes as well.
    EXPECT_EQ(cleaned.title, QString::fromUtf8("abc d 😀"));
    // A cut never splits a character made of two UTF-16 units.
    const QString emoji = PageMetadataParser::cleanText(QString::fromUtf8("😀😀😀"), 2);
    // The limit counts whole characters: a limit of 2 keeps two emoji, which are four UTF-16
    // units.
    EXPECT_EQ(emoji, QString::fromUtf8("😀😀"));
}

TEST(PageMetadataParserTest, CharsetFromHeaderMetaOrByteOrderMark)
{
    const QString arabic = QString::fromUtf8("مرحبا بالعالم");
    // The same bytes are used for the next three checks; what changes is where the encoding is
    // named.
    const QByteArray body = "<title>" + inWindows1256(arabic) + "</title>";
    EXPECT_EQ(parsed(body, "text/html; charset=windows-1256").title, arabic);
    EXPECT_EQ(parsed("<meta charset=\"windows-1256\">" + body, "text/html").title, arabic);
    EXPECT_EQ(parsed("<meta http-equiv=Content-Type content='text/html; charset=windows-1256'>" + body, "text/html").title,
              arabic);
    // The header names windows-1256 but the bytes are UTF-8 behind a byte order mark, and the mark
    // wins.
    EXPECT_EQ(parsed("\xef\xbb\xbf<title>" + arabic.toUtf8() + "</title>", "text/html; charset=windows-1256").title,
              arabic);
    // Latin-1 as the web reads it (windows-1252): 0x93 0x94 are quotes.
    EXPECT_EQ(parsed("<title>\x93q\x94 caf\xe9</title>", "text/html; charset=iso-8859-1").title,
              QString::fromUtf8("“q” café"));
    // No label and not UTF-8: windows-1252; an unknown label is ignored.
    EXPECT_EQ(parsed("<title>caf\xe9</title>", "text/html").title, QString::fromUtf8("café"));
    // With the label ignored, the two bytes c3 a9 are valid UTF-8 and give one é; read as
    // windows-1252 they would give two characters.
    EXPECT_EQ(parsed("<title>caf\xc3\xa9</title>", "text/html; charset=no-such-thing").title, QString::fromUtf8("café"));
}

TEST(PageMetadataParserTest, PictureAddressMustBeWeb)
{
    // An empty expected value means that the page gets no picture. Relative addresses take the
    // page's scheme and host, so //cdn.example.net becomes https; other schemes and addresses with
    // a user name are dropped.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"//cdn.example.net/p.jpg", "https://cdn.example.net/p.jpg"},
        {"/root.png", "https://news.example.com/root.png"},
        {"http://other.example/x.webp", "http://other.example/x.webp"},
        {"javascript:alert(1)", ""},
        {"data:image/png;base64,AAAA", ""},
        {"file:///etc/passwd", ""},
        {"https://user:pw@example.com/p.png", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const PageMetadata metadata =
            parsed(QByteArray("<meta property=og:image content='") + c.content + "'><title>t</title>");
        EXPECT_EQ(metadata.imageUrl, QString::fromLatin1(c.expected));
    }
}

TEST(PageMetadataParserTest, DeeplyNestedPageIsReadOnlyNearItsTop)
{
    // Half a megabyte of open elements took the parser half a minute here.
    QByteArray html = "<title>deep</title><b><i>";
    // None of the divs is closed, so the description sits 100,000 levels deep and is not read,
    // while the title ahead of them is.
    html += QByteArray("<div>").repeated(100'000) + "<meta property=og:description content=late>";
    const PageMetadata metadata = parsed(html);
    EXPECT_EQ(metadata.title, QStringLiteral("deep"));
    EXPECT_TRUE(metadata.description.isEmpty());
    // Closed elements do not add up.
    const QByteArray flat = QByteArray("<p>x</p><br>").repeated(20'000) + "<meta name=description content=kept>";
    // Far more elements than a nesting limit would allow come before the description, but each is
    // closed before the next, so the depth stays small and the description is found.
    EXPECT_EQ(parsed(flat).description, QStringLiteral("kept"));
    // As many zero bytes as a fetched page may hold: the parser has to come back with nothing.
    EXPECT_TRUE(parsed(QByteArray(512 * 1024, '\0')).isEmpty());
}

}  // namespace
}  // namespace orvo::chat
