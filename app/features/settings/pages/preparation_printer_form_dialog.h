// The form of one preparation printer: name, paper width, the categories it
// prints (none ticked means all), display order, automatic printing and the
// system printer it prints to (none: the print dialog). A category whose name
// holds a comma cannot be stored in the comma-joined filter and is not offered.
// It only answers what was chosen. UI thread; owned by the printers page.
#pragma once

#include "app/services/printing/printing_bridge.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace orvo {

struct PreparationPrinterFormResult {
    QString name;  // trimmed
    int paperWidth = 80;
    bool autoPrint = true;
    int displayOrder = 0;
    QStringList categories;                  // in the order they were chosen
    std::optional<QString> systemPrinterUrl;  // none: the print dialog
};

class PreparationPrinterFormDialog : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        bool isNew = true;
        QString name;
        int displayOrder = 0;
        int paperWidth = 80;
        bool autoPrint = true;
        QStringList categories;          // every category name, sorted
        QStringList selectedCategories;  // parsed from the stored filter
        std::vector<SystemPrinter> systemPrinters;
        std::optional<QString> systemPrinterUrl;
    };

    PreparationPrinterFormDialog(const Fields& fields, bool english, QWidget* parent = nullptr);

    // Null until Save closed the dialog.
    [[nodiscard]] const std::optional<PreparationPrinterFormResult>& result() const { return result_; }

    [[nodiscard]] QLineEdit* nameField() const { return name_; }
    [[nodiscard]] QLineEdit* orderField() const { return order_; }
    [[nodiscard]] QCheckBox* allCategoriesBox() const { return all_; }
    [[nodiscard]] QCheckBox* categoryBox(const QString& name) const;
    [[nodiscard]] QCheckBox* autoPrintBox() const { return autoPrint_; }
    [[nodiscard]] QComboBox* printerBox() const { return printer_; }
    [[nodiscard]] QRadioButton* paperButton(int width) const;
    [[nodiscard]] QPushButton* saveButton() const { return save_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] const QStringList& selectedCategories() const { return selected_; }
    [[nodiscard]] int paperWidth() const { return paperWidth_; }

    [[nodiscard]] static QStringList parseFilter(const std::optional<QString>& filter);

private:
    void buildCategories(QVBoxLayout* column, const Fields& fields);
    void buildPrinterChoice(QVBoxLayout* column, const Fields& fields);
    void syncCategoryBoxes();
    void submit();
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    bool english_;
    QStringList selected_;
    int paperWidth_;
    std::optional<PreparationPrinterFormResult> result_;
    QLineEdit* name_ = nullptr;
    QLineEdit* order_ = nullptr;
    QCheckBox* all_ = nullptr;
    QList<QCheckBox*> categoryBoxes_;
    QCheckBox* autoPrint_ = nullptr;
    QComboBox* printer_ = nullptr;
    QList<QRadioButton*> paperButtons_;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
