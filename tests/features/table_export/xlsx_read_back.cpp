/*
 * Unzips a workbook and turns its XML into plain lists of cell texts and cell kinds, so that tests
 * can compare what was written. The shared strings are loaded first because cells refer to them by
 * index; then the workbook part gives the sheet names, and each sheet's part is parsed into its
 * entry. One open zip serves all these steps and has a single current entry, so an entry is read
 * whole before the next is selected.
 */
#include "tests/features/table_export/xlsx_read_back.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QXmlStreamReader>

namespace orvo::test {

namespace {

// An entry that is missing or cannot be opened gives empty bytes, which parse as a document
// without elements: a sheet without rows or a table without strings.
QByteArray zipEntry(QuaZip& zip, const QString& name)
{
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Reads the capital letters as a base-26 number whose digits run from 1 to 26, then makes it
// zero-based: "AB7" gives 1 * 26 + 2 = 28, so index 27.
int columnIndex(const QString& ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter()) break;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    return col - 1;
}

void readSheetXml(const QByteArray& xml, const QStringList& shared, ReadSheet& sheet)
{
    QXmlStreamReader reader(xml);
    QString type;
    int col = 0;
    QString text;
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isStartElement() && name == QLatin1String("row")) {
            // Row numbers start at 1 and blank rows may be left out: row 4 after row 1 adds three
            // lists, the last of them its own. Cells go to the last list, so a row needs its
            // number here.
            const int r = reader.attributes().value(QLatin1String("r")).toInt();
            while (sheet.rows.size() < r) sheet.rows.append(QStringList());
            while (sheet.kinds.size() < r) sheet.kinds.append(QStringList());
        } else if (reader.isStartElement() && name == QLatin1String("c")) {
            type = reader.attributes().value(QLatin1String("t")).toString();
            col = columnIndex(reader.attributes().value(QLatin1String("r")).toString());
            text.clear();
            inCell = true;
        } else if (reader.isStartElement() && name == QLatin1String("f")) {
            sheet.onlyStrings = false;
            sheet.noFormulas = false;
        } else if (inCell && reader.isStartElement() && (name == QLatin1String("t") || name == QLatin1String("v"))) {
            // Appends, because a cell with formatted text can hold several t elements.
            text += reader.readElementText();
        } else if (reader.isEndElement() && name == QLatin1String("c")) {
            inCell = false;
            // For a shared string the text read so far is an index into the table; an index
            // outside it gives an empty text.
            if (type == QLatin1String("s")) text = shared.value(text.toInt());
            else if (type != QLatin1String("inlineStr") && type != QLatin1String("str")) sheet.onlyStrings = false;
            QStringList& row = sheet.rows.last();
            while (row.size() < col) row.append(QString());
            row.append(text);
            // Padded the same way as the texts, so that one row and column index fits both lists.
            QStringList& kinds = sheet.kinds.last();
            while (kinds.size() < col) kinds.append(QString());
            kinds.append(type.isEmpty() ? QStringLiteral("n") : type);
        }
    }
}

QStringList sharedStrings(QuaZip& zip)
{
    QStringList out;
    QXmlStreamReader reader(zipEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!reader.atEnd()) {
        reader.readNext();
        // The entry is added at si, not at t, so a string made of several runs stays one entry and
        // an empty one still takes its index.
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) out.append(QString());
        else if (reader.isStartElement() && reader.name() == QLatin1String("t")) out.last() += reader.readElementText();
    }
    return out;
}

}  // namespace

QList<ReadSheet> readXlsx(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return {};
    const QStringList shared = sharedStrings(zip);
    QList<ReadSheet> sheets;
    QXmlStreamReader book(zipEntry(zip, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet"))
            sheets.append(ReadSheet{book.attributes().value(QLatin1String("name")).toString(), {}, true});
    }
    // Sheets are matched to parts by position, the first to sheet1.xml and so on; the workbook's
    // relationships are not consulted.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        readSheetXml(zipEntry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)), shared, sheets[i]);
    return sheets;
}

}  // namespace orvo::test
