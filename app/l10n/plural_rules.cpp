/*
 * Sorts a count into a plural category and picks the matching text, with "other" as the form that
 * is always present.
 */
#include "app/l10n/plural_rules.h"

namespace orvo {

PluralCategory PluralRules::category(const QString& localeName, qint64 count)
{
    const qint64 n = count < 0 ? -count : count;
    if (localeName == QLatin1String("ar")) {
        if (n == 0) return PluralCategory::zero;
        if (n == 1) return PluralCategory::one;
        if (n == 2) return PluralCategory::two;
        // From 3 up only the last two digits decide: 103 gives few, 111 gives many, 100 and 102
        // give other.
        const qint64 mod100 = n % 100;
        if (mod100 >= 3 && mod100 <= 10) return PluralCategory::few;
        if (mod100 >= 11 && mod100 <= 99) return PluralCategory::many;
        return PluralCategory::other;
    }
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

QString PluralRules::select(const QString& localeName, qint64 count, const PluralForms& forms)
{
    if (count == 1 && forms.one) return *forms.one;
    if (count == 2 && forms.two) return *forms.two;
    const std::optional<QString>* chosen = nullptr;
    switch (category(localeName, count)) {
    case PluralCategory::one: chosen = &forms.one; break;
    case PluralCategory::two: chosen = &forms.two; break;
    case PluralCategory::few: chosen = &forms.few; break;
    case PluralCategory::many: chosen = &forms.many; break;
    case PluralCategory::zero:
    case PluralCategory::other: break;
    }
    // chosen is null for zero and other, and points to an empty optional when the text lacks that
    // form; both cases end in forms.other.
    return chosen && *chosen ? **chosen : forms.other;
}

}  // namespace orvo
