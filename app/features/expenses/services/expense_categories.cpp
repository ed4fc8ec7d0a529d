/*
 * Turns a category's free text into a display name or a report colour through one fixed table.
 * Both lookups go through find(), which ignores case, and each has its own fallback for text the
 * table lacks. Nothing here changes after it is built.
 */
#include "app/features/expenses/services/expense_categories.h"

#include <array>

namespace orvo {

namespace {

struct KnownCategory {
    const char* key;
    const char* english;
    const char* arabic;
    QRgb color;
};

constexpr QRgb kLightGrey = 0xFFE0E0E0;

// Keys must be lower case, since find() lowers only the text it is given. A new row needs the 9
// raised too.
constexpr std::array<KnownCategory, 9> kKnown{{
    {"food", "Food & Dining", "الطعام والمطاعم", 0xFF4CAF50},
    {"transportation", "Transportation", "النقل والمواصلات", 0xFF2196F3},
    {"utilities", "Utilities", "المرافق", 0xFFFF9800},
    {"entertainment", "Entertainment", "الترفيه", 0xFF9C27B0},
    {"shopping", "Shopping", "التسوق", 0xFF9E9E9E},
    {"healthcare", "Healthcare", "الرعاية الصحية", 0xFFD32F2F},
    {"education", "Education", "التعليم", 0xFF009688},
    {"business", "Business", "الأعمال", 0xFF3F51B5},
    {"other", "Other", "أخرى", kLightGrey},
}};

// "FOOD" finds "food", but " food" finds nothing because blanks are not trimmed. The pointer leads
// into the constant table and stays valid.
const KnownCategory* find(const QString& category)
{
    const QString lower = category.toLower();
    for (const KnownCategory& k : kKnown)
        if (lower == QLatin1String(k.key)) return &k;
    return nullptr;
}

}  // namespace

const QStringList& ExpenseCategories::defaults()
{
    static const QStringList list{QStringLiteral("Food & Dining"), QStringLiteral("Transportation"),
                                  QStringLiteral("Utilities"),     QStringLiteral("Entertainment"),
                                  QStringLiteral("Shopping"),      QStringLiteral("Healthcare"),
                                  QStringLiteral("Education"),     QStringLiteral("Business"),
                                  QStringLiteral("Other")};
    return list;
}

QString ExpenseCategories::displayName(const QString& category, bool english)
{
    // Blank text is caught before the lookup, which would otherwise send it to the upper-case
    // fallback and show nothing.
    if (category.trimmed().isEmpty()) return english ? QStringLiteral("No category") : QStringLiteral("بدون فئة");
    if (const KnownCategory* k = find(category)) return QString::fromUtf8(english ? k->english : k->arabic);
    return category.toUpper();
}

QRgb ExpenseCategories::reportColor(const QString& category)
{
    const KnownCategory* k = find(category);
    return k ? k->color : kLightGrey;
}

}  // namespace orvo
