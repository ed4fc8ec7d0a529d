/*
 * Reads the device row kept in the business file, or makes one with a random id and stores it
 * before returning, so later calls find it.
 */
#include "app/services/sync/sync_device.h"

#include <QSysInfo>
#include <QUuid>

namespace orvo {

SyncDevice SyncDevice::of(sql::Connection& connection)
{
    const auto rows = connection.query("SELECT id, name FROM sync_device LIMIT 1");
    if (!rows.empty())
        return {rows.front().value(QStringLiteral("id")).text(), rows.front().value(QStringLiteral("name")).text()};
    SyncDevice device;
    device.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString host = QSysInfo::machineHostName().trimmed();
    if (host.isEmpty()) host = QStringLiteral("Device");
    // Host "Till" with an id starting 3f2a becomes "Till (3f2a)".
    device.name = QStringLiteral("%1 (%2)").arg(host, device.id.left(4));
    connection.execute("INSERT INTO sync_device (id, name) VALUES (?, ?)", {device.id, device.name});
    return device;
}

}  // namespace orvo
