// Finds the newest installer on the update site: the listing page under
// "/downloads/", else a few fixed names, up to three tries. Asynchronous on the
// thread that owns it (the UI thread); never throws, answers nothing or false.
// Its messages go to the console, not to the application log.
#pragma once

#include "app/services/update/update_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvo {

class InstallerLookup : public QObject {
    Q_OBJECT
public:
    using NameCallback = std::function<void(std::optional<QString>)>;

    static constexpr int kListingTimeoutMs = 10000;
    static constexpr int kProbeNameTimeoutMs = 5000;
    static constexpr int kSiteTestTimeoutMs = 15000;
    // A listing page larger than this is not read.
    static constexpr qint64 kMaxListingBytes = 4 * 1024 * 1024;

    explicit InstallerLookup(UpdateSettings settings, QObject* parent = nullptr);

    // `done` runs on this object's thread while `context` lives.
    void fetchLatestMsiFilename(QObject* context, NameCallback done);
    void fetchLatestMsiFilenameWithRetry(QObject* context, NameCallback done);
    // Whether the site's root answers 200.
    void testConnection(QObject* context, std::function<void(bool)> done);

    // Tried in this order when the listing names no installer.
    [[nodiscard]] static QStringList commonVersionPatterns(const QString& extension = QStringLiteral(".msi"));
    // The newest of `names` by the version in each name; the last listed of equals.
    [[nodiscard]] static QString newestOf(const QStringList& names);
    // Whether the last listing named none of the installers looked for but
    // Windows installers of the product (a site without this platform's package).
    [[nodiscard]] bool listedOnlyOtherInstallers() const { return listedOnlyOtherInstallers_; }

private:
    void fetchListing(NameCallback done);
    void tryCommonVersionPatterns(int index, NameCallback done);
    void retry(int attempt, QPointer<QObject> context, NameCallback done);
    [[nodiscard]] QNetworkReply* send(const QByteArray& verb, const QUrl& url, const QByteArray& contentType,
                                      int timeoutMs);

    UpdateSettings settings_;
    QNetworkAccessManager* network_;
    bool listedOnlyOtherInstallers_ = false;
};

}  // namespace orvo
