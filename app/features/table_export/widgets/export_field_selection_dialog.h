// The column picker of the stock export: the catalogue's groups with a
// checkbox per column, required columns always ticked, "Select All" and
// "Deselect All", and the stored choice (all columns when none is stored).
// "Export Selected Fields" stores the choice and returns it. UI thread.
#pragma once

#include "app/features/table_export/services/stock_field_catalogue.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace orvo {

class ExportFieldSelectionDialog : public QDialog {
public:
    ExportFieldSelectionDialog(QWidget* parent, std::vector<FieldGroup> groups, QSet<QString> required,
                               const QString& title, bool arabic);

    [[nodiscard]] const QSet<QString>& selection() const { return selection_; }
    // A group's heading in the active language.
    [[nodiscard]] static QString groupTitle(const QString& title, bool arabic);

private:
    void loadPreferences();
    void buildContent();
    void render();
    void toggleField(const QString& key);
    void confirm();
    [[nodiscard]] QSet<QString> allFieldKeys() const;

    std::vector<FieldGroup> groups_;
    QSet<QString> required_;
    QSet<QString> selection_;
    bool arabic_;
    QList<QPair<QString, QCheckBox*>> boxes_;
    QPushButton* selectAll_ = nullptr;
    QPushButton* deselectAll_ = nullptr;
    QPushButton* export_ = nullptr;
};

void showExportFieldSelectionDialog(QWidget* context, std::vector<FieldGroup> groups, QSet<QString> required,
                                    const QString& title, bool arabic,
                                    std::function<void(std::optional<QSet<QString>>)> chosen);

}  // namespace orvo
