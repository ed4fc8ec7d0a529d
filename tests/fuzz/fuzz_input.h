// What the reader fuzzers share: tight limits, so an input runs in
// milliseconds, and a private file for the readers that open a path.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace orvo::fuzz {

inline SpreadsheetLimits limits()
{
    SpreadsheetLimits l;
    l.maxFileBytes = 1 << 20;
    l.maxRows = 10'000;
    l.maxColumns = 1'000;
    l.maxCellChars = 100'000;
    l.maxEntryBytes = 8 << 20;
    l.maxSharedStrings = 100'000;
    l.maxTokenBytes = 1 << 20;
    l.maxSharedStringChars = 1'000'000;
    l.maxPaddedCells = 100'000;
    l.maxRowChars = 100'000;
    l.maxFileChars = 1'000'000;
    return l;
}

// The input as a file of its own (rewritten for every input).
inline QString asFile(const uint8_t* data, size_t size, const char* name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

}  // namespace orvo::fuzz
