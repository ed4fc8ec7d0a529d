// What one imported file gave, and the signal that announces it so open lists
// of products and contacts can reload. A result reaches only the receivers
// connected when it is announced; nothing is kept or replayed. The
// composition holds the program's one broadcaster, for the life of the
// process, and hands it to the import and the main window's list refresh; UI thread.
#pragma once

#include "app/features/table_export/services/table_import.h"
#include "app/features/table_export/services/table_sink.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

struct ImportResult {
    QString tableName;  // "contacts" or "products"
    qint64 importedCount = 0;  // inserted, restored or updated
    qint64 skippedCount = 0;  // products found unchanged; always 0 for contacts
    FileFormat format = FileFormat::csv;

    // "ImportResult(products: 3 imported, 1 skipped, format: csv)".
    [[nodiscard]] QString toString() const;
    bool operator==(const ImportResult&) const = default;
};

// How one picked file went, for the report shown at the end.
struct ImportFileReport {
    enum class Status {
        imported,    // written; `report` says what
        passedOver,  // not a products or contacts file, no rows, or no columns chosen
        refused,     // a bad file or a failed write: nothing written, `reason` says why
        cancelled,   // cancelled while importing, or not reached after a cancel: nothing written
    };
    QString fileName;
    std::optional<ImportKind> kind;
    Status status = Status::passedOver;
    QString reason;
    ImportReport report;
};

class ImportBroadcaster : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits importCompleted; call on the UI thread.
    void notifyImportCompleted(const ImportResult& result);

signals:
    void importCompleted(const orvo::ImportResult& result);
};

}  // namespace orvo
