// Reads an .xlsx as a spreadsheet program would: the sheets in workbook
// order, each cell's text and whether any cell is a formula or a non-string.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvo::test {

struct ReadSheet {
    QString name;
    QList<QStringList> rows;
    bool onlyStrings = true;  // every non-empty cell is a string cell, none a formula
    bool noFormulas = true;
    // Each cell's kind beside its text: "n" for a number cell, else its t attribute.
    QList<QStringList> kinds;
};

// Empty when the file is not a readable workbook.
[[nodiscard]] QList<ReadSheet> readXlsx(const QString& path);

}  // namespace orvo::test
