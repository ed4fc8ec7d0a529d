// One output file of an export: a CSV file, or a workbook taking one or more
// sheets. Written under a temporary name and renamed by finish(); a sink
// dropped before finish() leaves nothing under the real name. Worker thread.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvo {

class CsvWriter;
class XlsxWorkbook;

enum class FileFormat { csv, excel };

// "csv" or "xlsx".
[[nodiscard]] QString fileExtension(FileFormat format);

class TableSink {
public:
    // `textColumns` marks the columns of stored texts (CSV guards them).
    TableSink(const QString& path, FileFormat format, std::vector<bool> textColumns);
    ~TableSink();
    TableSink(const TableSink&) = delete;
    TableSink& operator=(const TableSink&) = delete;

    void startSheet(const QString& sheetName);  // workbooks only
    // A sheet whose columns differ from the file's first: its own stored-text
    // columns; the others hold number cells.
    void startSheet(const QString& sheetName, const std::vector<bool>& textColumns);
    void addRow(const QStringList& cells);
    // A row of UTF-8 cells: no text copy per cell in a CSV file.
    void addUtf8Row(std::span<const QByteArrayView> cells);
    // A CSV file's writer, for rows written cell by cell from stored bytes
    // (call csvRowDone() after each); null for a workbook.
    [[nodiscard]] CsvWriter* csv() { return csv_.get(); }
    void csvRowDone();
    void finish();

    [[nodiscard]] qsizetype oversizedCells() const;

private:
    void flushCsv();

    QString path_;
    std::unique_ptr<QSaveFile> csvFile_;
    std::unique_ptr<CsvWriter> csv_;
    qint64 written_ = 0;  // bytes of the CSV file handed to the system so far
    std::unique_ptr<XlsxWorkbook> book_;
};

}  // namespace orvo
