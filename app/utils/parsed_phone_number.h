// A stored phone number split into its display parts: dialling code (with
// "+"), two-letter country code, national number and flag. Immutable value;
// any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class ParsedPhoneNumber {
public:
    ParsedPhoneNumber() = default;
    ParsedPhoneNumber(std::optional<QString> dialCode, std::optional<QString> isoCode, std::optional<QString> number,
                      std::optional<QString> flag);

    [[nodiscard]] const std::optional<QString>& dialCode() const { return dialCode_; }
    [[nodiscard]] const std::optional<QString>& isoCode() const { return isoCode_; }
    [[nodiscard]] const std::optional<QString>& number() const { return number_; }
    [[nodiscard]] const std::optional<QString>& flag() const { return flag_; }

    // Flag, dialling code and number, those that are set, joined by one space;
    // "" when neither dialling code nor number is set.
    [[nodiscard]] QString formattedWithFlag() const;

    [[nodiscard]] bool operator==(const ParsedPhoneNumber&) const = default;

private:
    std::optional<QString> dialCode_;
    std::optional<QString> isoCode_;
    std::optional<QString> number_;
    std::optional<QString> flag_;
};

}  // namespace orvo
