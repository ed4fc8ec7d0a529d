#include "app/features/table_export/services/table_sink.h"

#include "app/features/table_export/spreadsheet/csv_writer.h"
#include "app/features/table_export/spreadsheet/xlsx_workbook.h"

#include <stdexcept>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace orvo {

namespace {
constexpr qsizetype kCsvFlushBytes = 1 << 20;

// Starts writing the block to disk now, while the next ones are made, so the
// sync before the rename has little left to wait for. It only starts the
// writes: the file is still synced whole before it takes its name.
void startWriteback(int fd, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    if (fd >= 0 && length > 0) (void)::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)offset, (void)length;
#endif
}
}  // namespace

namespace {
// A column of the table that is no stored text holds numbers (or flags and
// dates, which stay strings as they are no plain number).
std::vector<bool> numberColumns(const std::vector<bool>& textColumns)
{
    std::vector<bool> numbers;
    for (const bool text : textColumns) numbers.push_back(!text);
    return numbers;
}
}  // namespace

QString fileExtension(FileFormat format)
{
    return format == FileFormat::csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
}

TableSink::TableSink(const QString& path, FileFormat format, std::vector<bool> textColumns) : path_(path)
{
    if (format == FileFormat::excel) {
        book_ = std::make_unique<XlsxWorkbook>(path);
        book_->setNumberColumns(numberColumns(textColumns));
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

void TableSink::startSheet(const QString& sheetName, const std::vector<bool>& textColumns)
{
    if (!book_) return;
    book_->addSheet(sheetName);
    book_->setNumberColumns(numberColumns(textColumns));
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

void TableSink::addUtf8Row(std::span<const QByteArrayView> cells)
{
    if (book_) {
        QStringList texts;
        texts.reserve(qsizetype(cells.size()));
        for (QByteArrayView cell : cells) texts << QString::fromUtf8(cell);
        book_->addRow(texts);
        return;
    }
    csv_->beginRow();
    for (QByteArrayView cell : cells) csv_->addUtf8Cell(cell);
    csvRowDone();
}

void TableSink::csvRowDone()
{
    csv_->endRow();
    if (csv_->bytes().size() >= kCsvFlushBytes) flushCsv();
}

void TableSink::flushCsv()
{
    const QByteArrayView bytes = csv_->bytes();
    if (csvFile_->write(bytes.data(), bytes.size()) != bytes.size())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path_, csvFile_->errorString()).toStdString());
    startWriteback(csvFile_->handle(), written_, bytes.size());
    written_ += bytes.size();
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
