/*
 * Holds one phone field as a country, a national text and the number it was read from. fromStored
 * splits a saved number, setTypedText and setCountry mark the value as touched, and composed
 * builds the number to save. Until that mark is set, composed hands back the stored number, so
 * opening and saving a form does not reformat it.
 */
#include "app/features/nursery/widgets/student_phone_value.h"

#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"

#include <QRegularExpression>

namespace orvo {

StudentPhoneValue::StudentPhoneValue()
    : isoCode_(QStringLiteral("LB")), dialCode_(QStringLiteral("+961"))
{
}

StudentPhoneValue StudentPhoneValue::fromStored(const std::optional<QString>& stored)
{
    StudentPhoneValue value;
    value.stored_ = stored;
    if (!stored || stored->trimmed().isEmpty())
        return value;
    const ParsedPhoneNumber parsed = parsePhoneNumber(stored);
    if (parsed.isoCode() && parsed.dialCode()) {
        value.isoCode_ = *parsed.isoCode();
        value.dialCode_ = *parsed.dialCode();
        value.text_ = parsed.number().value_or(QString());
    } else {
        // A number that does not split keeps its text, less the spaces, under the default country.
        QString text = *stored;
        value.text_ = text.remove(QLatin1Char(' '));
    }
    return value;
}

QString StudentPhoneValue::sanitize(const QString& text)
{
    static const QRegularExpression unwanted(QStringLiteral("[^\\d+]"));
    // Digits typed on an Arabic or Persian keyboard are kept as their ASCII
    // ones: stored as typed, the number could be neither parsed nor dialled.
    QString result = latinNumberText(text);
    result.remove(unwanted);
    // A plus inside a national text goes too: "70-111+222" becomes "70111222".
    if (!result.startsWith(QLatin1Char('+')))
        result.remove(QLatin1Char('+'));
    return result;
}

void StudentPhoneValue::setTypedText(const QString& text)
{
    touched_ = true;
    text_ = sanitize(text);
    // National text leaves the picked country alone; only a leading plus can change it.
    if (!text_.startsWith(QLatin1Char('+')))
        return;
    const ParsedPhoneNumber parsed = parsePhoneNumber(text_);
    if (parsed.isoCode() && parsed.dialCode() && parsed.number() && !parsed.number()->isEmpty()) {
        isoCode_ = *parsed.isoCode();
        dialCode_ = *parsed.dialCode();
        text_ = *parsed.number();
    }
}

void StudentPhoneValue::setCountry(const QString& isoCode, const QString& dialCode)
{
    touched_ = true;
    isoCode_ = isoCode;
    dialCode_ = dialCode;
}

std::optional<QString> StudentPhoneValue::composed() const
{
    if (!touched_ && stored_ && !stored_->trimmed().isEmpty())
        return stored_;
    const QString trimmed = text_.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // An international number the table does not know keeps its own code.
    if (trimmed.startsWith(QLatin1Char('+')))
        return trimmed;
    // With "+961" and "70111222" this gives "+961 70111222".
    return dialCode_ + QLatin1Char(' ') + trimmed;
}

} // namespace orvo
