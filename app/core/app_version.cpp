/*
 * Returns the version text compiled in through the ORVO_APP_VERSION macro.
 */
#include "app/core/app_version.h"

namespace orvo {

QString AppVersion::current()
{
    return QStringLiteral(ORVO_APP_VERSION);
}

}  // namespace orvo
