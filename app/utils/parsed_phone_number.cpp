#include "app/utils/parsed_phone_number.h"

#include <QStringList>

namespace orvo {

ParsedPhoneNumber::ParsedPhoneNumber(std::optional<QString> dialCode, std::optional<QString> isoCode,
                                     std::optional<QString> number, std::optional<QString> flag)
    : dialCode_(std::move(dialCode)), isoCode_(std::move(isoCode)), number_(std::move(number)), flag_(std::move(flag))
{
}

QString ParsedPhoneNumber::formattedWithFlag() const
{
    if (!dialCode_ && !number_) return {};
    QStringList parts;
    // An empty part would only leave a stray space ("+961" alone has an empty number).
    for (const auto* part : {&flag_, &dialCode_, &number_})
        if (*part && !(*part)->isEmpty()) parts << **part;
    return parts.join(QLatin1Char(' '));
}

}  // namespace orvo
