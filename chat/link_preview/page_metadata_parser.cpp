#include "chat/link_preview/page_metadata_parser.h"

#include "chat/link_preview/link_preview_module.h"
#include "chat/link_preview/page_fetcher.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace orvo::chat {

namespace {

// The HTML standard looks for a meta charset in this many bytes.
constexpr qsizetype kCharsetScanBytes = 1024;
constexpr qsizetype kMaxImageUrl = 2048;
// The HTML parser's time grows with the square of the nesting depth (half a
// megabyte of "<div>" kept a worker busy for seconds); preview texts sit near
// the top, so the page is read only up to where it may nest this deep.
constexpr int kMaxOpenElements = 1500;

QByteArray charsetLabelIn(const QByteArray& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(charset\s*=\s*["']?([a-z0-9._:\-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

QByteArray metaCharsetIn(const QByteArray& html)
{
    static const QRegularExpression pattern(QStringLiteral(R"(<meta\b[^>]*>)"), QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(html.left(kCharsetScanBytes));
    QRegularExpressionMatchIterator it = pattern.globalMatch(head);
    while (it.hasNext()) {
        const QByteArray label = charsetLabelIn(it.next().captured(0).toLatin1());
        if (!label.isEmpty())
            return label;
    }
    return {};
}

// Labels that the web treats as another encoding than their name says.
QByteArray webEncodingOf(const QByteArray& label)
{
    if (label == "iso-8859-1" || label == "latin1" || label == "l1" || label == "us-ascii" || label == "ascii"
        || label == "iso8859-1")
        return "windows-1252";
    // A page that says UTF-16 in its own (ASCII-readable) text cannot be UTF-16.
    if (label.startsWith("utf-16"))
        return "utf-8";
    return label;
}

bool isVoidElement(const QByteArray& name)
{
    static const QByteArray names[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                       "meta", "param", "source", "track", "wbr", "keygen"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The length of `html` before more than kMaxOpenElements elements may be
// open: start tags of non-void elements count up, end tags down. Tags inside
// scripts and comments count too, which only cuts the page a little earlier.
qsizetype shallowPrefixLength(const QByteArray& html)
{
    int open = 0;
    const qsizetype size = html.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (html[i] != '<')
            continue;
        const bool closing = html[i + 1] == '/';
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < size && std::isalnum(static_cast<unsigned char>(html[j])))
            ++j;
        if (j == nameStart || !std::isalpha(static_cast<unsigned char>(html[nameStart])))
            continue;
        if (closing) {
            open = std::max(0, open - 1);
        } else if (!isVoidElement(html.mid(nameStart, j - nameStart).toLower()) && ++open > kMaxOpenElements) {
            return i;
        }
        i = j - 1;
    }
    return size;
}

std::optional<QString> decodedAs(const QByteArray& html, const QByteArray& label)
{
    QStringDecoder decoder(webEncodingOf(label).constData());
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder(html));
}

std::optional<QStringConverter::Encoding> byteOrderMarkOf(const QByteArray& html)
{
    if (html.startsWith("\xef\xbb\xbf"))
        return QStringConverter::Utf8;
    if (html.startsWith("\xff\xfe"))
        return QStringConverter::Utf16LE;
    if (html.startsWith("\xfe\xff"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// Where the first "<body" tag starts, or -1.
qsizetype bodyStartIn(const QByteArray& html)
{
    for (qsizetype at = html.indexOf('<'); at >= 0 && at + 5 < html.size(); at = html.indexOf('<', at + 1)) {
        const char after = html[at + 5];
        if (qstrnicmp(html.constData() + at + 1, "body", 4) == 0
            && (after == '>' || after == '/' || std::isspace(static_cast<unsigned char>(after))))
            return at;
    }
    return -1;
}

QString firstNonEmpty(const std::optional<QString>& preferred, const std::optional<QString>& other, int limit)
{
    const QString first = PageMetadataParser::cleanText(preferred.value_or(QString()), limit);
    return first.isEmpty() ? PageMetadataParser::cleanText(other.value_or(QString()), limit) : first;
}

QString resolvedImage(const std::optional<QString>& image, const QUrl& pageUrl)
{
    const QString text = image.value_or(QString()).trimmed();
    if (text.isEmpty() || text.size() > kMaxImageUrl)
        return {};
    const QUrl relative(text);
    if (!relative.isValid())
        return {};
    const QUrl absolute = pageUrl.resolved(relative);
    return PageFetcher::isFetchable(absolute) ? absolute.toString(QUrl::FullyEncoded) : QString();
}

bool isRemoved(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return true;  // C0 and C1 controls, DEL
    if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
        return true;  // embeddings, overrides, isolates: they would reorder what follows
    if (c >= 0xd800 && c <= 0xdfff)
        return true;  // lone surrogates
    // U+FFFD is what the decoders make of controls and broken bytes.
    return c == 0xfeff || c == 0xfffd || (c >= 0xfff9 && c <= 0xfffb) || (c & 0xfffe) == 0xfffe;
}

}  // namespace

QString PageMetadataParser::decode(const QByteArray& html, const QByteArray& contentType)
{
    if (const std::optional<QStringConverter::Encoding> bom = byteOrderMarkOf(html))
        return QStringDecoder(*bom)(html);
    for (const QByteArray& label : {charsetLabelIn(contentType), metaCharsetIn(html)}) {
        if (label.isEmpty())
            continue;
        if (std::optional<QString> text = decodedAs(html, label))
            return *text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(html);
    if (!utf8.hasError())
        return text;
    return decodedAs(html, "windows-1252").value_or(text);
}

QString PageMetadataParser::cleanText(const QString& text, int maxCharacters)
{
    QString out;
    int characters = 0;
    bool pendingSpace = false;
    for (const char32_t c : text.toUcs4()) {
        if (characters >= maxCharacters)
            break;
        if (QChar::isSpace(c) || c == 0x09 || c == 0x0a || c == 0x0d) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (isRemoved(c))
            continue;
        if (pendingSpace && characters + 1 < maxCharacters) {
            out += QLatin1Char(' ');
            ++characters;
        }
        pendingSpace = false;
        out += QStringView(QChar::fromUcs4(c));
        ++characters;
    }
    return out;
}

PageMetadata PageMetadataParser::parse(const QByteArray& html, const QByteArray& contentType, const QUrl& pageUrl)
{
    QByteArray utf8 = decode(html, contentType).toUtf8();
    utf8.truncate(shallowPrefixLength(utf8));
    // Preview texts sit in the head: parse that alone first (a fraction of
    // the page's time), the whole page only when the head has none.
    const qsizetype body = bodyStartIn(utf8);
    const LoadedLinkPreviewModule& module = linkPreviewModule();
    PageHeadTexts found = readPageHeadWith(module, body < 0 ? utf8 : utf8.left(body));
    if (body >= 0 && !found.any())
        found = readPageHeadWith(module, utf8);
    PageMetadata metadata;
    metadata.title = firstNonEmpty(found.ogTitle, found.title, kMaxTitle);
    metadata.description = firstNonEmpty(found.ogDescription, found.description, kMaxDescription);
    metadata.imageUrl = resolvedImage(found.ogImage, pageUrl);
    return metadata;
}

}  // namespace orvo::chat
