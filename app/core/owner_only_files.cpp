#include "app/core/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo {

bool makeOwnerOnlyFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool restrictToOwner(const QString& file)
{
    if (!QFileInfo(file).isFile()) return false;
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace orvo
