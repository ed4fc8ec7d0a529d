// A workbook of string cells. Sheets are added by name, so there is no
// default sheet to remove later. Each sheet is streamed into the zip as its
// rows come (memory stays flat), to a temporary name beside the target,
// renamed over it on close, so a failed write never leaves a half file under
// the real name. Written with QuaZip, the zip library the import reads with:
// libxlsxwriter's minizip and QuaZip's export the same zip symbols with
// different arguments, so the two cannot share one process. A text longer than a cell holds (32,767 characters) is left
// out, its cell empty, and counted in `oversizedCells()`. A string cell is
// never a formula: "=SUM(A1)" stays that text. Columns named as number
// columns hold number cells, so a spreadsheet sums and sorts them; a cell of
// such a column that is no plain number stays a string. Any thread, one at a time.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvo {

class XlsxWorkbook {
public:
    static constexpr qsizetype kMaxCellChars = 32767;

    explicit XlsxWorkbook(QString path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Starts a sheet (the name must already be valid and unique); the rows
    // added next go to it.
    void addSheet(const QString& name);
    void addRow(const QStringList& cells);
    // Which columns of the rows added next hold numbers (the header row is
    // text whatever this says: it is no number).
    void setNumberColumns(std::vector<bool> numberColumns);
    // Writes the file; throws std::runtime_error when nothing was written.
    void close();

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] qsizetype oversizedCells() const { return oversized_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString path_;
    qsizetype oversized_ = 0;
};

}  // namespace orvo
