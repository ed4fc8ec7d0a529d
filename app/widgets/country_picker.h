// The phone row's country: a button with the flag and dial code that opens
// "Select Country" (search, Lebanon pinned first) over the dial-code table.
// UI thread.
#pragma once

#include <QPushButton>

namespace orvo {

class CountryPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CountryPicker(QWidget* parent = nullptr);

    [[nodiscard]] const QString& isoCode() const { return iso_; }
    [[nodiscard]] const QString& dialCode() const { return dial_; }
    // False for a country the table does not have (the choice stays).
    bool setIsoCode(const QString& isoCode);
    void openDialog();

    // "Lebanon", by the system's country names.
    [[nodiscard]] static QString countryName(const QString& isoCode);

signals:
    void countryChosen();

private:
    QString iso_;
    QString dial_;
};

}  // namespace orvo
