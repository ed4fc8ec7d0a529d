/*
 * Parses KEY=VALUE text into settings and keeps one process-wide set behind a mutex. Loading tries
 * the release file first and the plain one after it. Publishing a set registers its secret values
 * with the logger before readers can see it, and each reader gets a copy.
 */
#include "app/core/env_config.h"

#include "app/core/app_logger.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace orvo {

namespace {

// Strips one matching outer pair only: "a b" in quotes loses them, while a value with different
// quotes at its ends keeps both. The size test stops a lone quote from counting as its own closing
// one.
QString unquote(QString value)
{
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
        value.endsWith(value.front()))
        return value.mid(1, value.size() - 2);
    return value;
}

struct CurrentConfig {
    QMutex mutex;
    EnvConfig config;
    EnvConfig::Unreadable unreadable;
};

CurrentConfig& currentConfig()
{
    static CurrentConfig instance;
    return instance;
}

}  // namespace

EnvConfig EnvConfig::fromText(const QString& text)
{
    EnvConfig config;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("export "))) line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line with no "=" or with nothing before it. Only the first "=" splits, so
        // "A=b=c" gives "b=c" for "A"; a key given twice keeps its last value.
        if (eq <= 0) continue;
        config.values_.insert(line.left(eq).trimmed(), unquote(line.mid(eq + 1).trimmed()));
    }
    return config;
}

std::optional<EnvConfig> EnvConfig::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    EnvConfig config = fromText(QString::fromUtf8(file.readAll()));
    // A file with only comments counts as not found, which lets loadFromDataDir() go on to ".env".
    if (config.values_.isEmpty()) return std::nullopt;
    config.sourcePath_ = path;
    return config;
}

std::optional<EnvConfig> EnvConfig::loadFromDataDir(const QString& dataDir)
{
    const QDir dir(dataDir);
    if (auto release = loadFile(dir.filePath(QStringLiteral(".env.release")))) return release;
    return loadFile(dir.filePath(QStringLiteral(".env")));
}

QString EnvConfig::settingsFolder(const QString& dataDir)
{
    QFile marker(QDir(dataDir).filePath(QStringLiteral("settings-folder")));
    if (!marker.open(QIODevice::ReadOnly | QIODevice::Text)) return dataDir;
    // Only the first line counts, and the limit bounds the read if the file holds something else.
    const QString folder = QString::fromUtf8(marker.readLine(4096)).trimmed();
    // Only an absolute folder: a relative one would follow the working directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) return dataDir;
    return QDir::cleanPath(folder);
}

QString EnvConfig::value(const QString& key, const QString& fallback) const
{
    return values_.value(key, fallback);
}

bool EnvConfig::isSecretKey(const QString& key)
{
    // "SECRET" may stand anywhere in the name, the other two only at its end: "API_KEY" matches,
    // "KEY_ID" does not.
    return key.endsWith(QLatin1String("PASSWORD")) || key.endsWith(QLatin1String("_KEY")) ||
           key.contains(QLatin1String("SECRET"));
}

EnvConfig::Unreadable EnvConfig::unreadable()
{
    auto& c = currentConfig();
    QMutexLocker lock(&c.mutex);
    return c.unreadable;
}

void EnvConfig::setUnreadable(Unreadable file)
{
    auto& c = currentConfig();
    QMutexLocker lock(&c.mutex);
    c.unreadable = std::move(file);
}

EnvConfig EnvConfig::current()
{
    auto& c = currentConfig();
    QMutexLocker lock(&c.mutex);
    return c.config;
}

void EnvConfig::setCurrent(EnvConfig config)
{
    // Whatever line a failure writes later, the file's passwords and keys are not in it.
    QStringList secrets;
    for (auto it = config.values_.cbegin(); it != config.values_.cend(); ++it) {
        if (isSecretKey(it.key())) secrets << it.value();
    }
    // Done before the lock below, so the masks are in place when the settings become visible and
    // the logger's mutex is never taken while this one is held.
    AppLogger::maskValues(QStringLiteral("environment"), secrets);
    auto& c = currentConfig();
    QMutexLocker lock(&c.mutex);
    c.config = std::move(config);
}

}  // namespace orvo
