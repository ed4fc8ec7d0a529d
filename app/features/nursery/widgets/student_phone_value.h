#pragma once

#include <QString>

#include <optional>

namespace orvo {

// One phone field of the enrolment form as plain values: the picked country,
// the typed national text and the number to store. A number the user never
// touched is stored exactly as it was read.
class StudentPhoneValue {
public:
    StudentPhoneValue();
    // Splits a stored number into country and national text.
    [[nodiscard]] static StudentPhoneValue fromStored(const std::optional<QString>& stored);
    // Only digits and "+" stay; "+" only when the text begins with one.
    [[nodiscard]] static QString sanitize(const QString& text);

    // A user edit: sanitised, and a recognised international number moves
    // into the country and its national part.
    void setTypedText(const QString& text);
    void setCountry(const QString& isoCode, const QString& dialCode);

    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] const QString& isoCode() const { return isoCode_; }
    [[nodiscard]] const QString& dialCode() const { return dialCode_; }
    // None while the field is empty.
    [[nodiscard]] std::optional<QString> composed() const;

private:
    QString text_;
    QString isoCode_;
    QString dialCode_;
    std::optional<QString> stored_;
    bool touched_ = false;
};

} // namespace orvo
