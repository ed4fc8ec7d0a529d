#pragma once

#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace orvo::test {

// The field names of a table check's problems ("field: message" lines).
inline QStringList fieldsOf(const QStringList& problems)
{
    QStringList fields;
    for (const QString& line : problems) fields << line.section(QLatin1Char(':'), 0, 0).trimmed();
    return fields;
}

}  // namespace orvo::test
