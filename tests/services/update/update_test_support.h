// Small helpers shared by the self-update tests.
#pragma once

#include "app/services/update/update_settings.h"
#include "tests/services/update/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>

namespace orvo::test {

// Settings for the loopback site (plain HTTP, allowed for tests only), an
// update folder and a signer, without retry pauses.
inline UpdateSettings settingsFor(const LoopbackHttpServer& server, const QString& updateDir,
                                  const QString& signerCert = {})
{
    UpdateSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.allowLoopbackHttpForTesting = true;
    settings.updateDir = updateDir;
    settings.signerCertPath = signerCert;
    settings.firstRetryDelay = std::chrono::milliseconds(0);
    settings.secondRetryDelay = std::chrono::milliseconds(0);
    return settings;
}

// Every entry of a folder, hidden ones included.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace orvo::test
