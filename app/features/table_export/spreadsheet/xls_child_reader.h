// Reads an .xls workbook through a process of its own (orvo-xls-reader,
// beside the program): the .xls library is not ours, and a file that trips a
// fault in it ends that process only. The helper runs with limits on its
// memory, processor time, open files and file writes; the rows come back
// one frame each and are checked again here. A helper that crashes, is
// killed by its limits, answers nothing sound or takes longer than its time
// is told as "The file could not be read"; a refusal of the reader itself
// (a damaged or too large workbook) comes back with its own text. Throws
// SpreadsheetReadError. Any thread, one per thread; blocks on the helper.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace orvo {

class XlsChildReader {
public:
    static inline const QString kUnreadable = QStringLiteral("The file could not be read");
    // The helper's whole read, wall clock: past it the helper is killed.
    static constexpr int kDefaultTimeLimitMs = 60'000;
    // One row's frame: 256 columns of 32,767 characters, with room to spare.
    static constexpr quint32 kMaxFrameBytes = 64U * 1024 * 1024;

    explicit XlsChildReader(const QString& path, SpreadsheetLimits limits = {});
    ~XlsChildReader();
    XlsChildReader(const XlsChildReader&) = delete;
    XlsChildReader& operator=(const XlsChildReader&) = delete;

    // The next row into `row`; false after the last.
    bool next(QStringList& row);

    // The helper program; by default "orvo-xls-reader" beside the running
    // program. Set by the composition root and by tests.
    static void setHelperPath(const QString& path);
    [[nodiscard]] static QString helperPath();
    // Tests: a shorter wall-clock limit (0: the default).
    static void setTimeLimitMs(int ms);

private:
    bool waitFor(qint64 bytes);
    [[noreturn]] void unreadable();

    SpreadsheetLimits limits_;
    std::unique_ptr<QProcess> process_;
    QDeadlineTimer deadline_;
    qint64 rows_ = 0;
    bool done_ = false;
};

}  // namespace orvo
