#include "app/features/table_export/services/table_sink.h"

#include "app/features/table_export/spreadsheet/csv_writer.h"
#include "app/features/table_export/spreadsheet/xlsx_workbook.h"

#include <stdexcept>

namespace orvo {

namespace {
constexpr qsizetype kCsvFlushBytes = 1 << 20;
}

QString fileExtension(FileFormat format)
{
    return format == FileFormat::csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
}

TableSink::TableSink(const QString& path, FileFormat format, std::vector<bool> textColumns) : path_(path)
{
    if (format == FileFormat::excel) {
        book_ = std::make_unique<XlsxWorkbook>(path);
        return;
    }
    csv_ = std::make_unique<CsvWriter>(std::move(textColumns));
    csvFile_ = std::make_unique<QSaveFile>(path);
    // Unbuffered: the writer hands over its own large blocks.
    if (!csvFile_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, csvFile_->errorString()).toStdString());
}

TableSink::~TableSink() = default;

void TableSink::startSheet(const QString& sheetName)
{
    if (book_) book_->addSheet(sheetName);
}

void TableSink::addRow(const QStringList& cells)
{
    if (book_) {
        book_->addRow(cells);
        return;
    }
    csv_->addRow(cells);
    if (csv_->bytes().size() >= kCsvFlushBytes) flushCsv();
}

void TableSink::csvRowDone()
{
    csv_->endRow();
    if (csv_->bytes().size() >= kCsvFlushBytes) flushCsv();
}

void TableSink::flushCsv()
{
    const QByteArray& bytes = csv_->bytes();
    if (csvFile_->write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path_, csvFile_->errorString()).toStdString());
    csv_->clearBytes();
}

void TableSink::finish()
{
    if (book_) {
        book_->close();
        return;
    }
    flushCsv();
    if (!csvFile_->commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path_, csvFile_->errorString()).toStdString());
}

qsizetype TableSink::oversizedCells() const
{
    return book_ ? book_->oversizedCells() : 0;
}

}  // namespace orvo
