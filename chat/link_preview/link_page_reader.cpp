/*
 * Runs page and picture reads as jobs on the reader's own thread pool: each job fetches with
 * PageFetcher under the limits for its kind, then parses or decodes the body on the same worker.
 * Jobs hold copies of the settings and never the reader itself; what they share with it is the
 * cancelled flag, through which the destructor reaches them.
 */
#include "chat/link_preview/link_page_reader.h"

#include "chat/link_preview/page_metadata_parser.h"
#include "chat/link_preview/preview_picture_decoder.h"

#include <QHostAddress>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {

namespace {

// Gumbo frees its tree recursively; a page nested thousands deep needs room.
constexpr uint kWorkerStackBytes = 16u * 1024u * 1024u;

#ifdef ORVO_LINK_PREVIEW_TEST_ADMIT
// Debug builds only (never a user's build): ORVO_TEST_LINK_PREVIEW_ADMIT
// names one loopback "address:port", a screen test's page server, admitted
// beside the public addresses. Anything else in it admits nothing more.
AddressPolicy policyForThisBuild()
{
    const QString named = qEnvironmentVariable("ORVO_TEST_LINK_PREVIEW_ADMIT");
    // Splits at the last colon, so an IPv6 address keeps its own: "::1:8080" gives host "::1" and
    // port 8080. A value without a colon gives -1 and ends at publicOnly() below.
    const qsizetype colon = named.lastIndexOf(QLatin1Char(':'));
    const QHostAddress host(named.left(colon));
    bool portOk = false;
    const uint port = named.mid(colon + 1).toUInt(&portOk);
    if (colon <= 0 || !host.isLoopback() || !portOk || port == 0 || port > 65535) return AddressPolicy::publicOnly();
    return AddressPolicy::admitting([host, port](const QHostAddress& address, quint16 used) {
        return AddressPolicy::isPublic(address) || (address.isEqual(host) && used == port);
    });
}
#else
AddressPolicy policyForThisBuild() { return AddressPolicy::publicOnly(); }
#endif

}  // namespace

LinkReaderSettings LinkReaderSettings::product()
{
    LinkReaderSettings settings;
    settings.fetch.policy = policyForThisBuild();
    settings.fetch.userAgent = "Orvo link preview";
    settings.page.maxBytes = 512 * 1024;
    settings.page.timeout = std::chrono::seconds(8);
    settings.page.maxRedirects = 3;
    // Preview texts sit in the head, near a page's start, so a page cut at maxBytes is still worth
    // parsing; for pictures the flag is off.
    settings.page.keepCutBody = true;
    settings.page.contentTypes = {QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml")};
    settings.picture.maxBytes = 2 * 1024 * 1024;
    settings.picture.timeout = std::chrono::seconds(5);
    settings.picture.maxRedirects = 3;
    settings.picture.keepCutBody = false;
    settings.picture.contentTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                     QStringLiteral("image/webp"), QStringLiteral("image/gif")};
    return settings;
}

LinkPageReader::LinkPageReader(LinkReaderSettings settings) : settings_(std::move(settings))
{
    // Each job copies this pointer along with the settings, so there must be a flag before the
    // first read. A caller's own flag is kept, and the destructor sets that one as well.
    if (!settings_.fetch.cancelled)
        settings_.fetch.cancelled = std::make_shared<std::atomic_bool>(false);
    pool_.setMaxThreadCount(std::max(1, settings_.threads));
    pool_.setStackSize(kWorkerStackBytes);
}

LinkPageReader::~LinkPageReader()
{
    // Queued fetches then end at once, so every future still finishes.
    settings_.fetch.cancelled->store(true);
    // Must follow the store: waiting first would sit out the fetches under way in full.
    pool_.waitForDone();
}

QFuture<std::optional<PageMetadata>> LinkPageReader::readPage(const QString& url)
{
    return QtConcurrent::run(&pool_, [fetch = settings_.fetch, limits = settings_.page, url]() {
        const FetchResult result = PageFetcher::fetch(QUrl(url), limits, fetch);
        if (!result.ok())
            return std::optional<PageMetadata>();
        return std::optional<PageMetadata>(PageMetadataParser::parse(result.body, result.contentType, result.finalUrl));
    });
}

QFuture<QImage> LinkPageReader::readPicture(const QString& url, const QSize& target)
{
    return QtConcurrent::run(&pool_, [fetch = settings_.fetch, limits = settings_.picture, url, target]() {
        const FetchResult result = PageFetcher::fetch(QUrl(url), limits, fetch);
        return result.ok() ? PreviewPictureDecoder::decode(result.body, target) : QImage();
    });
}

}  // namespace orvo::chat
