// The editor of a product's custom fields: one card per field (name, a value
// editor by type, the type chip, move up/down and remove while editing). It
// edits a working copy and hands every changed list to its host; it stores
// nothing. A list handed in by the host (another product, a reload) replaces
// the working copy whole. UI thread; owned by the organisation tab.
#pragma once

#include "app/models/custom_field.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace orvo {

class CustomFieldsManager : public QWidget {
    Q_OBJECT
public:
    CustomFieldsManager(std::function<void(const std::vector<CustomField>&)> onCustomFieldsChanged,
                        std::function<void()> onEnableEditing, QWidget* parent = nullptr);

    // The host's list: shown from now on, in place of whatever was edited.
    void setCustomFields(const std::vector<CustomField>& fields);
    void setEditing(bool editing);
    [[nodiscard]] const std::vector<CustomField>& customFields() const { return fields_; }

    void addCustomField();
    void removeCustomField(int index);
    void moveFieldUp(int index);
    void moveFieldDown(int index);
    void setFieldType(int index, CustomFieldType type);
    // A day picked for a date field, stored as YYYY-MM-DD.
    void pickDate(int index, const QDate& day);

    // The value a boolean field shows: "true" in any letter case.
    [[nodiscard]] static bool readsTrue(const QString& value);
    // The picker's first day: the value read as an ISO date or date-time, else today.
    [[nodiscard]] static QDate initialPickerDate(const QString& value);

private:
    void rebuild();
    QWidget* buildCard(int index);
    QWidget* buildValueEditor(int index, QWidget* card);
    QWidget* buildTypeChip(int index, QWidget* card);
    void changed();
    void openDatePicker(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::function<void(const std::vector<CustomField>&)> onChanged_;
    std::function<void()> onEnableEditing_;
    std::vector<CustomField> fields_;
    bool editing_ = false;

    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cards_ = nullptr;
    QGridLayout* grid_ = nullptr;
};

}  // namespace orvo
