#include "app/features/table_export/spreadsheet/csv_writer.h"

namespace orvo {

namespace {

bool csvNeedsQuotes(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

}  // namespace

QString CsvWriter::guardedText(const QString& text)
{
    if (text.isEmpty()) return text;
    switch (text.front().unicode()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

void CsvWriter::appendCell(const QString& text)
{
    if (!csvNeedsQuotes(text)) {
        out_ += text.toUtf8();
        return;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out_ += '"';
    out_ += quoted.toUtf8();
    out_ += '"';
}

void CsvWriter::addRow(const QStringList& cells)
{
    if (rows_ > 0) out_ += "\r\n";
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0) out_ += ',';
        const bool text = rows_ > 0 && static_cast<size_t>(c) < textColumns_.size() && textColumns_[c];
        appendCell(text ? guardedText(cells[c]) : cells[c]);
    }
    ++rows_;
}

QByteArray CsvWriter::encode(const QList<QStringList>& rows, const std::vector<bool>& textColumns)
{
    CsvWriter writer(textColumns);
    for (const QStringList& row : rows) writer.addRow(row);
    return writer.bytes();
}

}  // namespace orvo
