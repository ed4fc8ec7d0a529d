/*
 * Streams the first sheet of an .xlsx workbook into rows of texts, inflating the XML in chunks.
 * The constructor follows the package's references: the workbook names the first sheet's id, the
 * relationships turn it into an entry name, the shared strings are read whole, and the sheet's
 * entry is opened last. next() then pulls a row at a time through nextSheetRow() and readRow(),
 * with tokens coming from readNext(), the one place that feeds the parser and counts bytes. There
 * is a single parser and a single open entry, so opening one entry abandons the one before.
 */
#include "app/features/table_export/spreadsheet/xlsx_reader.h"

#include "app/features/table_export/spreadsheet/zip_archive.h"

#include <QFile>
#include <QXmlStreamReader>

#include <climits>
#include <cmath>
#include <optional>

namespace orvo {

namespace {

// Also the step in which the byte limits are noticed, as they are compared after each chunk.
constexpr qint64 kXmlChunk = 64 * 1024;
// What keeping one shared string costs beyond its characters, in characters.
constexpr qint64 kSharedStringOverhead = 16;

[[noreturn]] void refuse(const QString& what)
{
    throw SpreadsheetReadError(what.toStdString());
}

// "B3" -> 1; -1 when the reference has no column letters.
int columnOfRef(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        // Ends at the first character that is not a capital letter, so "b3" counts as having no
        // column letters.
        if (c < u'A' || c > u'Z') break;
        // INT_MAX is at or above any column limit, so readRow() refuses the cell; stopping here
        // also keeps the sum below from overflowing.
        if (++letters > 3) return INT_MAX;
        // Base 26 with A as 1: "AB7" goes 1, then 1 * 26 + 2 = 28, and the return takes one off
        // for column 27.
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
}

// "1.2345678905E+12" -> "1234567890500"; other numbers stay as written.
QString numberText(const QString& value)
{
    // Numbers without an exponent never pass through a double, so their digits stay exact.
    if (!value.contains(u'E') && !value.contains(u'e')) return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // "1.5E-3" is not whole and is returned as written; the bound keeps the cast within qint64.
    if (ok && std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e17)
        return QString::number(static_cast<qint64>(number));
    return value;
}

// Excel's _xHHHH_ form of a character XML cannot hold ("_x0001_"), as written
// by spreadsheet programs and by our own writer.
QString withoutEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // The form takes seven characters, so i + 6 must still lie inside the text. Anything that
        // does not fit is copied one character at a time.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Together with the loop's own step this passes the closing underscore, and the
                // decoded character is not looked at again: "_x005F_x0041_" gives "_x0041_", not
                // "A".
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString resolveTarget(const QString& base, const QString& target)
{
    // Entry names carry no leading slash: "/xl/worksheets/sheet1.xml" loses it, while
    // "worksheets/sheet1.xml" gets "xl/" in front.
    return target.startsWith(u'/') ? target.mid(1) : base + target;
}

}  // namespace

struct XlsxReader::Impl {
    SpreadsheetLimits limits;
    spreadsheet::ZipArchive zip;
    // Reads from the archive, and is declared after it so that it is destroyed first.
    std::unique_ptr<QIODevice> file;
    QString entry;
    qint64 inflated = 0;
    QXmlStreamReader xml;
    QStringList shared;
    // Characters of the shared strings plus the overhead of each one, held against
    // maxSharedStringChars.
    qint64 sharedChars = 0;
    qint64 pendingBytes = 0;  // taken in since the last whole token
    // Runs over the whole file, not one row, so many slightly sparse rows add up.
    qint64 paddedCells = 0;
    qint64 nextRow = 1;  // the sheet's 1-based number of the row to give next
    // A row already parsed but not yet given: it waits here while next() gives empty rows for the
    // numbers the sheet skips before it.
    std::optional<QStringList> pending;
    qint64 pendingNumber = 0;
    bool finished = false;

    SpreadsheetTextBudget budget;

    // The budget is built from the member, which is initialised first by declaration order, and
    // not from the parameter, which ends with this constructor.
    explicit Impl(SpreadsheetLimits l) : limits(l), budget(limits) {}

    void openEntry(const QString& name)
    {
        // The old entry's device is dropped before the archive selects another one.
        file.reset();
        bool encrypted = false;
        if (!zip.selectEntry(name, &encrypted)) refuse(QStringLiteral("The workbook has no %1").arg(name));
        if (encrypted) refuse(QStringLiteral("The workbook is password-protected"));
        file = zip.openEntry();
        if (!file) refuse(QStringLiteral("The workbook's %1 cannot be read").arg(name));
        entry = name;
        // Both counts and the parser's state belong to one entry; without the clear, the next
        // document's bytes would be added to the previous one.
        inflated = 0;
        pendingBytes = 0;
        xml.clear();
    }

    QXmlStreamReader::TokenType readNext()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // Refused as soon as it is met, so entities declared in it are never expanded into
            // text.
            if (token == QXmlStreamReader::DTD) refuse(QStringLiteral("The workbook holds a document type declaration"));
            if (token != QXmlStreamReader::Invalid) {
                pendingBytes = 0;
                return token;
            }
            // This one error means the parser has used up its data and can go on after addData();
            // any other error is final.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                refuse(QStringLiteral("The workbook's %1 is not readable: %2").arg(entry, xml.errorString()));
            const QByteArray chunk = file->read(kXmlChunk);
            // The parser still wants data at this point, so an empty read means the entry ended
            // too early or could not be inflated.
            if (chunk.isEmpty()) refuse(QStringLiteral("The workbook's %1 is cut short or damaged").arg(entry));
            inflated += chunk.size();
            if (inflated > limits.maxEntryBytes)
                refuse(QStringLiteral("The workbook's %1 inflates past %2 MB")
                           .arg(entry, QString::number(limits.maxEntryBytes / (1024 * 1024))));
            // Grows only while no token is completed. It bounds what the parser must buffer for
            // one huge piece of XML, which the limit on the whole entry would allow.
            pendingBytes += chunk.size();
            if (pendingBytes > limits.maxTokenBytes)
                refuse(QStringLiteral("The workbook's %1 holds one piece of XML (a text, a tag or blanks) longer than "
                                      "%2 MB")
                           .arg(entry, QString::number(limits.maxTokenBytes / (1024 * 1024))));
            xml.addData(chunk);
        }
    }

    bool isStart(QLatin1String name) const { return xml.isStartElement() && xml.name() == name; }
    bool isEnd(QLatin1String name) const { return xml.isEndElement() && xml.name() == name; }

    // The text of the current element and everything inside it, phonetic runs
    // left out. `row` >= 0: a cell's text, counted against the row's budget as it grows.
    QString elementText(qint64 row = -1)
    {
        QString text;
        // The caller has already taken the start tag, hence 1. On return the current token is the
        // element's end tag, which the callers' loops rely on when they read on.
        int depth = 1;
        int phonetic = 0;
        while (depth > 0) {
            const auto token = readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (xml.name() == QLatin1String("rPh")) ++phonetic;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.name() == QLatin1String("rPh")) --phonetic;
            } else if (token == QXmlStreamReader::Characters && phonetic == 0) {
                text += xml.text();
                // Tested as each piece arrives, so an overlong text is refused before all of it is
                // gathered.
                if (text.size() > limits.maxCellChars)
                    refuse(QStringLiteral("A text of the workbook is longer than %1 characters").arg(limits.maxCellChars));
                if (row >= 0) budget.check(text.size(), row);
            } else if (token == QXmlStreamReader::EndDocument) {
                refuse(QStringLiteral("The workbook's %1 ends inside an element").arg(entry));
            }
        }
        return text;
    }

    QString firstSheetId()
    {
        openEntry(QStringLiteral("xl/workbook.xml"));
        while (readNext() != QXmlStreamReader::EndDocument) {
            if (!isStart(QLatin1String("sheet"))) continue;
            // name() leaves out the prefix, so this finds the relationship id under any prefix and
            // does not match "sheetId". The first sheet in document order wins.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id")) return a.value().toString();
        }
        refuse(QStringLiteral("The workbook has no sheet"));
    }

    // The first sheet's entry and the shared strings' entry (empty when none).
    std::pair<QString, QString> parts(const QString& sheetId)
    {
        QString sheet;
        QString strings;
        openEntry(QStringLiteral("xl/_rels/workbook.xml.rels"));
        while (readNext() != QXmlStreamReader::EndDocument) {
            if (!isStart(QLatin1String("Relationship"))) continue;
            const auto attributes = xml.attributes();
            const QString target = resolveTarget(QStringLiteral("xl/"), attributes.value(QLatin1String("Target")).toString());
            // The id is matched exactly but the type by its ending, since its namespace part
            // differs between variants of the format.
            if (attributes.value(QLatin1String("Id")) == sheetId) sheet = target;
            else if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings"))) strings = target;
        }
        // A workbook without shared strings is normal and gives an empty second name; one without
        // the sheet is refused.
        if (sheet.isEmpty()) refuse(QStringLiteral("The workbook's first sheet cannot be found"));
        return {sheet, strings};
    }

    void readSharedStrings(const QString& name)
    {
        openEntry(name);
        while (readNext() != QXmlStreamReader::EndDocument) {
            if (!isStart(QLatin1String("si"))) continue;
            if (shared.size() >= limits.maxSharedStrings)
                refuse(QStringLiteral("The workbook has more than %1 shared strings").arg(limits.maxSharedStrings));
            // Cells refer to strings by position, so an empty one must be appended too or all
            // later indexes would shift.
            shared << withoutEscapes(elementText());
            // A text of 3 characters costs 19 and an empty one 16, so a flood of empty strings
            // reaches the limit as well.
            sharedChars += shared.constLast().size() + kSharedStringOverhead;
            if (sharedChars > limits.maxSharedStringChars)
                refuse(QStringLiteral("The workbook's shared strings hold more than %1 million characters")
                           .arg(limits.maxSharedStringChars / 1'000'000));
        }
    }

    QString cellText(const QString& type, const QString& value, const QString& inlineText, qint64 rowNumber)
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.toLongLong(&ok);
            // A cell of this type without a value is refused too, as an empty text does not
            // convert to a number.
            if (!ok || index < 0 || index >= shared.size())
                refuse(QStringLiteral("Row %1 names shared string %2, which the workbook does not have")
                           .arg(rowNumber).arg(value));
            return shared.at(index);
        }
        if (type == QLatin1String("inlineStr")) return withoutEscapes(inlineText);
        if (type == QLatin1String("b")) return value == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
        if (type == QLatin1String("str") || type == QLatin1String("e")) return value;
        // Cells with no type are numbers. A styled cell without a value comes here with an empty
        // text and leaves with one.
        return numberText(value);
    }

    // Empty cells up to `column`, counted against the file's bound.
    void pad(QStringList& row, int column, qint64 rowNumber)
    {
        // A cell whose place already exists needs no padding; readRow() then overwrites what is
        // there.
        if (row.size() > column) return;
        // Counted before the list grows. With 2 cells present and column 5 wanted, 3 empty cells
        // are counted and the list grows to 6, the last place being for the cell itself.
        paddedCells += column - row.size();
        if (paddedCells > limits.maxPaddedCells)
            refuse(QStringLiteral("Row %1 takes the workbook past %2 million empty cells before its cells; "
                                  "the sheet is too sparse to import")
                       .arg(rowNumber)
                       .arg(limits.maxPaddedCells / 1'000'000));
        while (row.size() <= column) row << QString();
    }

    // Reads one <row>; the current token is its start.
    QStringList readRow(qint64 rowNumber)
    {
        QStringList row;
        while (readNext() != QXmlStreamReader::EndDocument) {
            if (isEnd(QLatin1String("row"))) {
                budget.endRow();
                return row;
            }
            if (!isStart(QLatin1String("c"))) continue;
            const auto attributes = xml.attributes();
            int column = columnOfRef(attributes.value(QLatin1String("r")));
            // A cell without a reference goes right after the last one in the row.
            if (column < 0) column = static_cast<int>(row.size());
            // Must come before pad(), which would otherwise grow the row towards INT_MAX for an
            // overlong reference. The row is reported less one, counting from 0 as XlsReader's
            // messages do.
            if (column >= limits.maxColumns)
                refuse(QStringLiteral("Row %1 has a cell past column %2").arg(rowNumber - 1).arg(limits.maxColumns));
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value;
            QString inlineText;
            // Each elementText() call ends on the child's own end tag, so the loop goes on to the
            // next child until the cell closes.
            while (!isEnd(QLatin1String("c"))) {
                if (readNext() == QXmlStreamReader::EndDocument) break;
                if (isStart(QLatin1String("v"))) value = elementText(rowNumber - 1);
                else if (isStart(QLatin1String("is"))) inlineText = elementText(rowNumber - 1);
                else if (isStart(QLatin1String("f"))) (void)elementText();  // the cached value is what counts
            }
            pad(row, column, rowNumber - 1);
            row[column] = cellText(type, value, inlineText, rowNumber - 1);
            // A shared string is counted at every cell that names it.
            budget.add(row[column].size(), rowNumber - 1);
        }
        refuse(QStringLiteral("The workbook's sheet ends inside row %1").arg(rowNumber - 1));
    }

    // The next <row> of the sheet with its 1-based number; nothing at the end.
    std::optional<std::pair<qint64, QStringList>> nextSheetRow()
    {
        while (!finished) {
            const auto token = readNext();
            if (token == QXmlStreamReader::EndDocument || isEnd(QLatin1String("sheetData"))) {
                // Later calls return at once, and whatever follows the sheet's data is never
                // parsed.
                finished = true;
                break;
            }
            if (!isStart(QLatin1String("row"))) continue;
            bool numbered = false;
            qint64 number = xml.attributes().value(QLatin1String("r")).toLongLong(&numbered);
            // nextRow is one past the last row given. If it is 5, a row marked 3 or not marked at
            // all becomes 5, so numbers never repeat or go back; one marked 9 stays 9.
            if (!numbered || number < nextRow) number = nextRow;
            // Tests the row's number, not a count of rows, so a jump far down is refused before
            // next() fills the gap with empty rows.
            if (number > limits.maxRows) refuse(QStringLiteral("The sheet has more than %1 rows").arg(limits.maxRows));
            return std::pair{number, readRow(number)};
        }
        return std::nullopt;
    }
};

XlsxReader::XlsxReader(const QString& path, SpreadsheetLimits limits) : impl_(std::make_unique<Impl>(limits))
{
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly)) refuse(QStringLiteral("The file cannot be opened"));
    if (raw.size() > limits.maxFileBytes)
        refuse(QStringLiteral("The file is larger than %1 MB").arg(limits.maxFileBytes / (1024 * 1024)));
    // This signature opens compound files, which hold both old workbooks and encrypted new ones.
    // Testing it first gives a clearer message than a failed zip open would.
    if (raw.peek(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        refuse(QStringLiteral("The workbook is password-protected or an older .xls file; save it as .xlsx"));
    raw.close();
    if (!impl_->zip.open(path, spreadsheet::ZipArchive::Mode::read)) {
        // If the archive's module did not load, the file is not at fault, so the archive's own
        // error is passed on.
        if (!impl_->zip.moduleLoaded()) refuse(impl_->zip.error());
        refuse(QStringLiteral("The file is not an .xlsx workbook (not a zip archive, or cut short)"));
    }
    // firstSheetId() returns its own copy of the id before parts() opens the next entry and clears
    // the parser.
    const auto [sheet, strings] = impl_->parts(impl_->firstSheetId());
    bool encrypted = false;
    // A named strings entry that is absent is passed over; a cell that refers to a string then
    // refuses with its row.
    if (!strings.isEmpty() && impl_->zip.selectEntry(strings, &encrypted)) impl_->readSharedStrings(strings);
    // Opened last and left at its start, where the first next() begins reading.
    impl_->openEntry(sheet);
}

// Defined here, where Impl is complete, because the owning pointer needs its full type to delete
// it.
XlsxReader::~XlsxReader() = default;

bool XlsxReader::next(QStringList& row)
{
    Impl& d = *impl_;
    if (!d.pending) {
        auto next = d.nextSheetRow();
        if (!next) return false;
        d.pendingNumber = next->first;
        d.pending = std::move(next->second);
    }
    // If the sheet starts at row 3, the first two calls give empty rows while the parsed one
    // waits, and the third gives it. Row positions thus match the sheet's own numbering.
    if (d.pendingNumber > d.nextRow) {
        row.clear();  // a row the sheet leaves out
    } else {
        row = std::move(*d.pending);
        // Emptied so that the next call parses a new row.
        d.pending.reset();
    }
    ++d.nextRow;
    ++rows_;
    return true;
}

QList<QStringList> XlsxReader::readAll(const QString& path, SpreadsheetLimits limits)
{
    // Keeps all rows in memory; a refusal part way through throws and gives none of them.
    XlsxReader reader(path, limits);
    QList<QStringList> rows;
    QStringList row;
    while (reader.next(row)) rows << row;
    return rows;
}

}  // namespace orvo
