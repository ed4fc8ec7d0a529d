/*
 * Puts an import result into one line of text and announces results to the connected receivers.
 */
#include "app/features/table_export/services/import_result.h"

namespace orvo {

QString ImportResult::toString() const
{
    return QStringLiteral("ImportResult(%1: %2 imported, %3 skipped, format: %4)")
        .arg(tableName)
        .arg(importedCount)
        .arg(skippedCount)
        .arg(format == FileFormat::csv ? QStringLiteral("csv") : QStringLiteral("excel"));
}

void ImportBroadcaster::notifyImportCompleted(const ImportResult& result)
{
    // Directly connected receivers have run by the time this returns.
    emit importCompleted(result);
}

}  // namespace orvo

#include "moc_import_result.cpp"
