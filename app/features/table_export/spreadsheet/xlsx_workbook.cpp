/*
 * Streams rows of text into an .xlsx zip: each sheet is one zip entry whose XML gathers in a
 * shared buffer and goes out about a mebibyte at a time. addSheet ends the sheet before it and
 * opens the next entry, addRow appends to that entry, and close ends the last sheet, writes the
 * parts that list the sheets, finishes the archive and moves it to the real name. addSheet must
 * come before the first addRow, since rows go to the entry it opened. A failed write throws; the
 * temporary file is then removed by the destructor, or by close once the archive is finished.
 */
#include "app/features/table_export/spreadsheet/xlsx_workbook.h"

#include "app/features/table_export/spreadsheet/zip_archive.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace orvo {

namespace {

// addRow compares the buffer with this only after a whole row, so the buffer can pass it by the
// length of one row.
constexpr qsizetype kFlushBytes = 1 << 20;

// Column letters from a zero-based index. There is no zero digit, so 1 is taken off before each
// division: index 27 starts as c = 28, gives 'B' from 27 % 26 = 1, then c = 1 gives 'A', hence
// "AB". Index 25 is "Z" and 26 is "AA".
QByteArray columnName(qsizetype column)
{
    QByteArray name;
    for (qsizetype c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// One code point as one to four UTF-8 bytes. U+1F600 takes the last branch and becomes F0 9F 98
// 80. The caller passes no surrogates, which UTF-8 cannot hold.
void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// XML text of a cell: markup and CR escaped; characters XML cannot hold, and an
// underscore that would start such an escape, as Excel's _xHHHH_ form.
// Encoded here character by character: a cell may be a picture's megabytes.
void appendCellXml(QByteArray& out, const QString& text)
{
    const qsizetype size = text.size();
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        // The short way for plain ASCII, the bulk of most cells. The underscore is kept out of it
        // because it may need the escape below.
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '_') {
            out += char(c);
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        // A reader turns a CR LF of the text into LF; a reference stays a CR.
        case '\r': out += "&#13;"; continue;
        default: break;
        }
        // Text that already looks like an escape would be decoded by a reader, so its first
        // underscore is escaped: "_x0041_" is written as "_x005F_x0041_" and reads back as typed
        // rather than as "A". Only the x and the closing underscore are checked, not the four
        // characters between.
        const bool escapeUnderscore = c == '_' && i + 6 < size && chars[i + 1] == QLatin1Char('x')
                                      && chars[i + 6] == QLatin1Char('_');
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF || escapeUnderscore) {
            // The code is padded to four hex digits, so a character 1 becomes "_x0001_". toUpper
            // raises the x along with the digits, and the replace lowers it again, as the escape
            // is spelled with a small x.
            out += QStringLiteral("_x%1_").arg(int(c), 4, 16, QLatin1Char('0')).toUpper().replace("_X", "_x").toLatin1();
            continue;
        }
        // A character beyond U+FFFF is two UTF-16 units, joined into one code point here; the
        // extra step of i skips the second unit.
        if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(c, chars[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // Half a surrogate pair has no UTF-8 form, so U+FFFD, the replacement character,
            // stands in for it and the XML stays well formed.
            out += "\xEF\xBF\xBD";
        } else {
            appendUtf8(out, c);
        }
    }
}

// A number as a spreadsheet reads one: optional minus, digits, an optional
// fraction and exponent; no "inf", "nan", blanks or thousands separators.
bool isPlainNumber(const QString& text)
{
    // ".5", "5." and "+5" do not match and stay strings; "007" does match and goes out with its
    // zeros as written.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    return text.size() < 40 && number.match(text).hasMatch();
}

// Escapes &, <, > and the double quote, so the result fits only an attribute written in double
// quotes.
QByteArray escapedAttribute(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

struct XlsxWorkbook::Impl {
    QString tempPath;
    // Declared before `entry`, so that an entry still open is destroyed first; it must not outlive
    // its archive.
    spreadsheet::ZipArchive zip;
    std::unique_ptr<QIODevice> entry;
    QStringList sheets;
    QList<QByteArray> columnNames;  // "A", "B" ... made once
    // Indexed by column and may be shorter than a row; columns past its end are text.
    std::vector<bool> numberColumns;
    QByteArray buffer;
    qsizetype row = 0;
    bool open = false;
    bool inSheet = false;

    void startEntry(const QString& name)
    {
        entry = zip.addEntry(name);
        if (!entry)
            throw std::runtime_error("Cannot write the workbook part " + name.toStdString());
    }
    // Needs an open entry. A short write counts as a failure, as the lost bytes would leave the
    // XML cut off.
    void flush()
    {
        if (entry->write(buffer) != buffer.size()) throw std::runtime_error("Cannot write the workbook");
        buffer.resize(0);  // keeps the memory for the next rows
    }
    // Writes what is left in the buffer before the entry ends. The move leaves `entry` null, so
    // nothing here deletes it a second time.
    void endEntry()
    {
        flush();
        if (!zip.finishEntry(std::move(entry))) throw std::runtime_error("Cannot write the workbook");
    }
    // Replaces the buffer, so the last sheet must have been ended and flushed before.
    void writeEntry(const QString& name, const QByteArray& xml)
    {
        startEntry(name);
        buffer = xml;
        endEntry();
    }
    // Does nothing when no sheet is open, which lets addSheet call it for the first sheet too.
    void endSheet()
    {
        if (!inSheet) return;
        buffer += "</sheetData></worksheet>";
        endEntry();
        inSheet = false;
    }
    void writeParts();
};

XlsxWorkbook::XlsxWorkbook(QString path) : impl_(std::make_unique<Impl>()), path_(std::move(path))
{
    // The same folder as the target, so the final rename stays within one file system.
    impl_->tempPath = path_ + QStringLiteral(".part");
    if (!impl_->zip.open(impl_->tempPath, spreadsheet::ZipArchive::Mode::write)) {
        QFile::remove(impl_->tempPath);
        // A missing module has its own message, which says more than the path that could not be
        // written.
        if (!impl_->zip.moduleLoaded()) throw std::runtime_error(impl_->zip.error().toStdString());
        throw std::runtime_error("Cannot write " + path_.toStdString());
    }
    impl_->open = true;
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (!impl_->open) return;
    // Never closed: keep nothing half-made.
    impl_->entry.reset();
    // The entry is gone by now, as the archive has to be closed after it; the file is removed
    // last, once nothing holds it open.
    impl_->zip.close();
    QFile::remove(impl_->tempPath);
}

void XlsxWorkbook::addSheet(const QString& name)
{
    impl_->endSheet();
    impl_->sheets.append(name);
    // The number is the count after the append, so the first sheet is sheet1.xml. writeParts
    // numbers the sheets the same way, and the two must agree for the links to resolve.
    impl_->startEntry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(impl_->sheets.size()));
    impl_->buffer = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    impl_->inSheet = true;
    // Row numbers restart with each sheet. The number columns are not reset and hold until
    // setNumberColumns is called again.
    impl_->row = 0;
}

void XlsxWorkbook::addRow(const QStringList& cells)
{
    QByteArray& out = impl_->buffer;
    // Counted even when all the cells are skipped, so an empty row keeps its place in the sheet.
    const QByteArray rowNumber = QByteArray::number(++impl_->row);
    out.append("<row r=\"").append(rowNumber).append("\">");
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QString& text = cells[c];
        // A cell left out needs no filler: each written cell carries its own reference, such as
        // "C5", so the ones after a gap stay in their column.
        if (text.isEmpty()) continue;
        if (text.size() > kMaxCellChars) {
            ++oversized_;
            continue;
        }
        while (impl_->columnNames.size() <= c) impl_->columnNames << columnName(impl_->columnNames.size());
        out.append("<c r=\"").append(impl_->columnNames[c]).append(rowNumber);
        // With no type attribute a cell is a number. The pattern admits ASCII characters, so the
        // Latin-1 text written is the number digit for digit, with no rounding through a double.
        if (size_t(c) < impl_->numberColumns.size() && impl_->numberColumns[size_t(c)] && isPlainNumber(text)) {
            out.append("\"><v>").append(text.toLatin1()).append("</v></c>");
            continue;
        }
        // The text sits in the cell itself, so no table of shared strings has to be held until the
        // end. Without xml:space a reader may drop blanks at either end.
        out.append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
        appendCellXml(out, text);
        out += "</t></is></c>";
    }
    out += "</row>";
    if (out.size() >= kFlushBytes) impl_->flush();
}

void XlsxWorkbook::setNumberColumns(std::vector<bool> numberColumns)
{
    impl_->numberColumns = std::move(numberColumns);
}

// Runs once the sheets are complete, as all three lists are built from their names. For sheet 2,
// "rId2" in the workbook part leads through the relationships to worksheets/sheet2.xml.
void XlsxWorkbook::Impl::writeParts()
{
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
                 + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"" + escapedAttribute(sheets[i]) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    writeEntry(QStringLiteral("[Content_Types].xml"), types + "</Types>");
    writeEntry(QStringLiteral("_rels/.rels"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    writeEntry(QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>");
    writeEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
}

void XlsxWorkbook::close()
{
    // Thrown while the archive is still marked open, so the destructor discards the temporary
    // file.
    if (impl_->sheets.isEmpty()) throw std::runtime_error("A workbook needs at least one sheet: " + path_.toStdString());
    impl_->endSheet();
    impl_->writeParts();
    const bool finished = impl_->zip.close();
    // Cleared before the checks: from here on the destructor does nothing, and each failure below
    // removes the temporary file itself.
    impl_->open = false;
    if (!finished || QFile(impl_->tempPath).size() == 0) {
        QFile::remove(impl_->tempPath);
        throw std::runtime_error("Cannot write " + path_.toStdString());
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(path_);
    if (!QFile::rename(impl_->tempPath, path_)) {
        QFile::remove(impl_->tempPath);
        throw std::runtime_error("Cannot write " + path_.toStdString());
    }
}

}  // namespace orvo
