// "Add Price Entry": period value and unit, price list, price and notes of a
// new plan of one product; validates every field when "Add Price" is pressed
// and saves through RecurringPriceService. Accepted after a save; a refused
// save shows the reason and keeps the entries. UI thread; modal.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class AddPriceSheet : public QDialog {
    Q_OBJECT
public:
    AddPriceSheet(AppDatabase& db, QString productId, bool english = true, QWidget* parent = nullptr);

    [[nodiscard]] const QStringList& priceLists() const { return priceLists_; }
    [[nodiscard]] QLineEdit* periodValueField() const { return periodValue_; }
    [[nodiscard]] QComboBox* periodUnitBox() const { return periodUnit_; }
    [[nodiscard]] QComboBox* priceListBox() const { return priceList_; }
    [[nodiscard]] QLineEdit* priceField() const { return price_; }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    // The message under a field, named in English in both languages ("Period
    // Value", "Price List", "Price"); empty when it passes.
    [[nodiscard]] QString errorOf(const QString& field) const;
    void savePrice();

private:
    void loadPriceLists();
    [[nodiscard]] bool validate();
    QLabel* addField(QVBoxLayout* column, const char* key, const QString& label, QWidget* field);
    [[nodiscard]] QString words(const char* inEnglish, const char* inArabic) const;

    AppDatabase& db_;
    QString productId_;
    bool english_;
    QStringList priceLists_{QStringLiteral("Standard")};
    QLineEdit* periodValue_ = nullptr;
    QComboBox* periodUnit_ = nullptr;
    QComboBox* priceList_ = nullptr;
    QLineEdit* price_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* periodError_ = nullptr;
    QLabel* priceListError_ = nullptr;
    QLabel* priceError_ = nullptr;
    bool saving_ = false;
};

}  // namespace orvo
