// The choice of which column of an imported file feeds which field: one
// drop-down list per field ("Skip this field" or a header), started from the
// choice ColumnMapping makes from the headers. "Import" refuses to close while
// a required field has no column and names the missing ones. The headers
// stand as the file has them; the dialog's own texts follow the locale. UI thread.
#pragma once

#include "app/features/table_export/services/column_mapping.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;

namespace orvo {

class ColumnMappingDialog : public QDialog {
public:
    ColumnMappingDialog(QWidget* parent, ImportKind kind, QStringList headers, bool arabic = false);

    [[nodiscard]] const ColumnMapping::Mapping& mapping() const { return mapping_; }
    // The mapping once "Import" closed the dialog; nothing otherwise.
    [[nodiscard]] std::optional<ColumnMapping::Mapping> choice() const;
    // Gives `key` the column headed `header`; an empty header skips the field.
    void choose(const QString& key, const QString& header);

private:
    QWidget* buildField(const ImportField& field, QWidget* parent);
    void showChoice(const QString& key);
    void tryImport();
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;
    [[nodiscard]] QString labelOf(const ImportField& field) const;
    [[nodiscard]] QString missingMessage() const;

    ImportKind kind_;
    QList<ImportField> fields_;
    QStringList headers_;
    ColumnMapping::Mapping mapping_;
    QMap<QString, QComboBox*> boxes_;
    QLabel* error_ = nullptr;
    bool arabic_ = false;
};

}  // namespace orvo
