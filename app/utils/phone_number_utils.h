// Phone numbers as the contact and student screens show them: the stored
// text split into flag, international dialling code and national number by a
// fixed table of dialling codes. Pure functions: no state, never fail, any thread.
#pragma once

#include "app/utils/parsed_phone_number.h"

#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace orvo {

struct DialCode {
    std::string_view code;     // with the leading "+"
    std::string_view isoCode;  // ISO 3166-1 alpha-2
};

// The 204 dialling codes, ascending by code within each length; where
// countries share a code the table names one of them.
[[nodiscard]] std::span<const DialCode> dialCodeTable();

// Splits a stored number. Without a leading "+" no country is assumed and the
// text stays whole.
[[nodiscard]] ParsedPhoneNumber parsePhoneNumber(const std::optional<QString>& text);
[[nodiscard]] QString formatPhoneWithFlag(const std::optional<QString>& text);

// Whether a stored number holds a searched one. When the search reads as a
// number (digits, Arabic-Indic digits included, with an optional leading "+"
// and spaces, dashes, dots or brackets between them) both sides are compared
// by their digits and "+" alone, so "+961 70 123" finds "+96170123456" and
// "+961 70123456" alike; any other text must occur as typed.
[[nodiscard]] bool phoneNumberContains(const QString& stored, const QString& search);

// The table's country for exactly this code ("+961" -> "LB").
[[nodiscard]] std::optional<QString> dialCodeToIsoCode(const QString& dialCode);
// The two regional-indicator symbols of a two-letter country code; "" for
// anything but two ASCII letters.
[[nodiscard]] QString isoCodeToFlag(const QString& isoCode);

}  // namespace orvo
