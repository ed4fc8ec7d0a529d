/*
 * Builds the update settings from the configuration and derives the download addresses from them.
 * rootUrl alone decides whether the site is usable; the other address methods and siteProblem rely
 * on it, so a refused base address gives empty URLs and a reason to show.
 */
#include "app/services/update/update_settings.h"

#include "app/core/env_config.h"
#include "host/platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <cctype>

namespace orvo {

namespace {

QString trimmedBase(const QString& base)
{
    QString text = base.trimmed();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

// QUrl::toPercentEncoding always escapes "%", which would double the escapes
// a listing already holds.
QString escapedName(const QString& name)
{
    // Characters such as "/", "?" and "#" are not in this list, so a name cannot add a path
    // segment, query or fragment. "a b%20c.deb" becomes "a%20b%20c.deb".
    static const QByteArray kept = QByteArrayLiteral("-._~%()+");
    QString out;
    for (const char byte : name.toUtf8()) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes from
        // 0x80 up.
        const auto c = static_cast<unsigned char>(byte);
        if ((c < 0x80 && std::isalnum(c)) || kept.contains(byte)) {
            out += QLatin1Char(byte);
        } else {
            // Padded to two digits: byte 10 gives "%0A", not "%A".
            out += QLatin1Char('%') + QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

}  // namespace

UpdateSettings UpdateSettings::fromEnv(const EnvConfig& config)
{
    UpdateSettings settings;
    settings.baseUrl = config.value(QStringLiteral("UPDATE_BASE_URL")).trimmed();
    QString cert = config.value(QStringLiteral("UPDATE_SIGNER_CERT")).trimmed();
    // A relative certificate path counts from the configuration file's folder, not from the
    // working directory. An empty one stays empty instead of turning into that folder.
    if (!cert.isEmpty() && QFileInfo(cert).isRelative() && !config.sourcePath().isEmpty())
        cert = QFileInfo(config.sourcePath()).dir().filePath(cert);
    settings.signerCertPath = cert;
    settings.updateDir = defaultUpdateDir();
    settings.packageExtension = nativePackageExtension();
    return settings;
}

QString UpdateSettings::nativePackageExtension()
{
#ifdef Q_OS_LINUX
    return QStringLiteral(".deb");
#else
    return QStringLiteral(".msi");
#endif
}

QString UpdateSettings::defaultUpdateDir()
{
    const QString data = platform::orvoDataDir();
    // Without a data folder the update folder lies beside the program.
    const QString base = data.isEmpty() ? platform::executableDir() : data;
    return QDir(base).filePath(QStringLiteral("update"));
}

bool UpdateSettings::hasSite() const { return rootUrl().isValid(); }

QString UpdateSettings::siteProblem(bool arabic) const
{
    if (hasSite()) return {};
    if (trimmedBase(baseUrl).isEmpty())
        return arabic ? QStringLiteral("لم يُضبط موقع للتحديثات (UPDATE_BASE_URL)")
                      : QStringLiteral("no update site is configured (UPDATE_BASE_URL)");
    return arabic ? QStringLiteral("يجب أن يكون موقع التحديثات عنوان https (UPDATE_BASE_URL)")
                  : QStringLiteral("the update site must be an https address (UPDATE_BASE_URL)");
}

QUrl UpdateSettings::rootUrl() const
{
    const QUrl url(trimmedBase(baseUrl), QUrl::StrictMode);
    // With a query or fragment in the base, the appended "/downloads/" would land in that part and
    // not in the path.
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) return {};
    if (url.scheme() == QLatin1String("https")) return url;
    const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    if (allowLoopbackHttpForTesting && loopback && url.scheme() == QLatin1String("http")) return url;
    return {};
}

QUrl UpdateSettings::downloadsUrl() const
{
    if (!hasSite()) return {};
    return QUrl(trimmedBase(baseUrl) + QStringLiteral("/downloads/"), QUrl::StrictMode);
}

QUrl UpdateSettings::fileUrl(const QString& fileName) const
{
    if (!hasSite() || fileName.isEmpty()) return {};
    // Escapes in a listed name stay as the site wrote them; spaces and the
    // like are escaped here.
    const QUrl url(trimmedBase(baseUrl) + QStringLiteral("/downloads/") + escapedName(fileName), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

}  // namespace orvo
