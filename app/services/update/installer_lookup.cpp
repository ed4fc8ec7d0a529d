/*
 * Finds the file name of the newest installer on the update site. It reads the downloads page
 * first and picks the highest version listed there; if that gives no name, it asks for a few fixed
 * names one after another. The retrying entry point repeats this whole search up to three times,
 * waiting in between. Everything runs through reply signals and timers, and the public calls drop
 * their answer when the caller's context is gone by then.
 */
#include "app/services/update/installer_lookup.h"

#include "app/services/remote/version_service.h"
#include "app/services/update/installer_name.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

void printLine(const QString& line) { qInfo().noquote() << line; }

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Runs `done` with `value` only while `context` still exists.
template <typename Callback, typename Value>
void answer(const QPointer<QObject>& context, const Callback& done, Value value)
{
    if (context && done) done(std::move(value));
}

}  // namespace

InstallerLookup::InstallerLookup(UpdateSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this))
{
}

// The order is the order of the probes, so the first name that exists on the site wins.
QStringList InstallerLookup::commonVersionPatterns(const QString& extension)
{
    return {QStringLiteral("orvo 1.0.5") + extension, QStringLiteral("orvo-1.0.5") + extension,
            QStringLiteral("orvo_1.0.5") + extension, QStringLiteral("orvo1.0.5") + extension};
}

QString InstallerLookup::newestOf(const QStringList& names)
{
    if (names.isEmpty()) return {};
    QStringList sorted = names;
    // Sorted by the version taken from each name, not by the text of the name. The sort is stable
    // and the last entry is returned, so of two names with the same version the one listed later
    // wins.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return VersionService::compareVersions(InstallerName::extractVersionFromFilename(a),
                                               InstallerName::extractVersionFromFilename(b)) < 0;
    });
    return sorted.constLast();
}

// Only HEAD is told apart; any other verb is sent as GET. The caller has to delete the reply it
// gets back.
QNetworkReply* InstallerLookup::send(const QByteArray& verb, const QUrl& url, const QByteArray& contentType,
                                     int timeoutMs)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), contentType);
    request.setTransferTimeout(timeoutMs);
    return verb == "HEAD" ? network_->head(request) : network_->get(request);
}

void InstallerLookup::fetchLatestMsiFilename(QObject* context, NameCallback done)
{
    QPointer<QObject> guard(context);
    // The guard is looked at when the result arrives, not now, because the context may die during
    // the requests.
    fetchListing([guard, done = std::move(done)](std::optional<QString> name) { answer(guard, done, name); });
}

// Calls done directly, without testing it or a context. It must therefore be given a callable
// function, which the wrappers in this class provide.
void InstallerLookup::fetchListing(NameCallback done)
{
    // Cleared at the start of each search, so the flag describes the latest page and not one read
    // on an earlier attempt.
    listedOnlyOtherInstallers_ = false;
    if (!settings_.hasSite()) {
        printLine(QStringLiteral("Error fetching latest %1 filename: ").arg(settings_.packageExtension) +
                  settings_.siteProblem());
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    const QUrl page = settings_.downloadsUrl();
    printLine(QStringLiteral("Fetching %1 files from: ").arg(settings_.packageExtension) + page.toString(QUrl::StripTrailingSlash));
    QNetworkReply* reply = send(QByteArrayLiteral("GET"), page, QByteArrayLiteral("text/html"), kListingTimeoutMs);
    // A page that grows past the limit is dropped rather than read into memory.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // The abort makes the reply finish with an error, so the handler below ignores the page
        // even though its status is 200, and turns to the fixed names.
        if (received > kMaxListingBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
        reply->deleteLater();
        QStringList names;
        const int status = statusOf(reply);
        // Both tests are needed: a page that broke off midway still carries status 200 and would
        // give an incomplete list.
        if (status == 200 && reply->error() == QNetworkReply::NoError) {
            const QString html = QString::fromUtf8(reply->readAll());
            names = InstallerName::extractInstallerFilesFromHtml(html, settings_.packageExtension);
            const QString windows = QLatin1String(InstallerName::kMsi);
            // Set only when the page has no installer of the wanted kind but does list a Windows
            // one. When the Windows kind is what is wanted, the second test keeps it false.
            listedOnlyOtherInstallers_ = names.isEmpty() && settings_.packageExtension != windows &&
                                         !InstallerName::extractInstallerFilesFromHtml(html, windows).isEmpty();
        } else if (status == 0 || status == 200) {
            // No answer at all, or a page that broke off: the fixed names are next.
            printLine(QStringLiteral("Could not parse directory listing: ") + reply->errorString());
        }
        if (!names.isEmpty()) {
            const QString latest = newestOf(names);
            printLine(QStringLiteral("Found latest %1 file: ").arg(settings_.packageExtension) + latest);
            done(latest);
            return;
        }
        // Each outcome without a name ends here, including an error status such as 404, which gets
        // no log line of its own.
        tryCommonVersionPatterns(0, done);
    });
}

// Probes one name at a time; the next request starts only when the previous reply has finished.
// With four names, index 0 to 3 are asked for, and index 4 ends the search with nullopt.
void InstallerLookup::tryCommonVersionPatterns(int index, NameCallback done)
{
    const QStringList names = commonVersionPatterns(settings_.packageExtension);
    if (index >= names.size()) {
        printLine(QStringLiteral("No %1 files found with common patterns").arg(settings_.packageExtension));
        done(std::nullopt);
        return;
    }
    const QString name = names.at(index);
    // HEAD fetches only the headers, so an existing installer is found without downloading it.
    QNetworkReply* reply =
        send(QByteArrayLiteral("HEAD"), settings_.fileUrl(name), QByteArrayLiteral("text/html"), kProbeNameTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, name, index, done] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError && statusOf(reply) == 200) {
            printLine(QStringLiteral("Found file with pattern: ") + name);
            done(name);
            return;
        }
        tryCommonVersionPatterns(index + 1, done);
    });
}

void InstallerLookup::fetchLatestMsiFilenameWithRetry(QObject* context, NameCallback done)
{
    // Attempts count from 1; retry() relies on that for both its limit and its choice of delay.
    retry(1, QPointer<QObject>(context), std::move(done));
}

void InstallerLookup::retry(int attempt, QPointer<QObject> context, NameCallback done)
{
    // One attempt is a full search, page and fixed names together. The result is passed on if it
    // holds a name or if this was the third attempt, so the caller may get nullopt.
    fetchListing([this, attempt, context, done](std::optional<QString> name) {
        // A site that is not set up will not be there on a later try either.
        if ((name && !name->isEmpty()) || attempt >= 3 || !settings_.hasSite()) {
            answer(context, done, name);
            return;
        }
        // With nobody left to answer, the chain stops here instead of sending further requests.
        if (!context) return;
        // The first failure waits firstRetryDelay and the second waits secondRetryDelay; the third
        // has already been answered above.
        const auto delay = attempt == 1 ? settings_.firstRetryDelay : settings_.secondRetryDelay;
        QTimer::singleShot(delay, this, [this, attempt, context, done] { retry(attempt + 1, context, done); });
    });
}

void InstallerLookup::testConnection(QObject* context, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    if (!settings_.hasSite()) {
        printLine(QStringLiteral("Server connection test failed: ") + settings_.siteProblem());
        // Answered through the event loop, as in the case with a request, so the callback does not
        // run before this call returns.
        QTimer::singleShot(0, this, [guard, done] { answer(guard, done, false); });
        return;
    }
    QNetworkReply* reply =
        send(QByteArrayLiteral("GET"), settings_.rootUrl(), QByteArrayLiteral("text/html"), kSiteTestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done] {
        reply->deleteLater();
        const int status = statusOf(reply);
        // Status 0 means that no HTTP answer came, and the network error is logged. Otherwise the
        // status itself is logged, and only 200 counts as success: a 404 shows that a server
        // answered, yet gives false.
        if (status == 0) {
            printLine(QStringLiteral("Server connection test failed: ") + reply->errorString());
            answer(guard, done, false);
            return;
        }
        printLine(QStringLiteral("Server connection test: ") + QString::number(status));
        answer(guard, done, status == 200);
    });
}

}  // namespace orvo

#include "moc_installer_lookup.cpp"
