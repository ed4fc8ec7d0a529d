// What the sync settings page asks of the table export and import: the
// format choice, exporting every table, and importing contacts and products
// from files the user picks. The work itself runs off the UI thread; every
// answer arrives once, later, on the UI thread. Until the program has an
// implementation the page reports that the action is not available.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace orvo {

enum class TransferFormat { csv, excel };

// "CSV" or "EXCEL", as the page's messages name them.
[[nodiscard]] inline QString transferFormatName(TransferFormat format)
{
    return format == TransferFormat::csv ? QStringLiteral("CSV") : QStringLiteral("EXCEL");
}

// An error is the failure's text; otherwise the value.
template <typename T>
struct TransferOutcome {
    T value{};
    std::optional<QString> error;
};

struct ExportedTables {
    QStringList paths;
    QString directory;
};

// Table name -> that table's counts ("imported", ...).
using ImportCounts = QMap<QString, QVariantMap>;

class TableTransfer {
public:
    virtual ~TableTransfer() = default;
    // The format choice over `context`; none when the user chose nothing.
    virtual void chooseFormat(QWidget* context, const QString& title, const QString& message,
                              std::function<void(std::optional<TransferFormat>)> chosen) = 0;
    // Tables written so far out of all of them, on the UI thread while an export runs.
    using ExportProgress = std::function<void(int done, int total)>;
    // Every table to files, then the folder they went to.
    virtual void exportAllTables(TransferFormat format, ExportProgress progress,
                                 std::function<void(TransferOutcome<ExportedTables>)> done) = 0;
    // Lets the user pick files over `context` and imports them; empty counts
    // when nothing was picked.
    virtual void importFromFiles(QWidget* context, TransferFormat format,
                                 std::function<void(TransferOutcome<ImportCounts>)> done) = 0;
};

}  // namespace orvo
