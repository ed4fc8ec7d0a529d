// What the "Sync & Data" page asks: the format dialog, every table to files
// on a worker, and the import of picked contacts and products files, each
// imported file told to the broadcaster it is handed. Lives on the UI thread;
// shared by the pages.
#pragma once

#include "app/features/sync_screens/services/table_transfer.h"

#include <QObject>

namespace orvo {

class ImportBroadcaster;

class TableExportTransfer : public TableTransfer {
public:
    explicit TableExportTransfer(ImportBroadcaster& imports);
    ~TableExportTransfer() override;

    void chooseFormat(QWidget* context, const QString& title, const QString& message,
                      std::function<void(std::optional<TransferFormat>)> chosen) override;
    void exportAllTables(TransferFormat format, ExportProgress progress,
                         std::function<void(TransferOutcome<ExportedTables>)> done) override;
    void importFromFiles(QWidget* context, TransferFormat format,
                         std::function<void(TransferOutcome<ImportCounts>)> done) override;

private:
    ImportBroadcaster& imports_;
    QObject* receiver_;  // answers arrive on the UI thread through it
};

}  // namespace orvo
