// What a category's free text shows as: its display name (a known key in
// either language, "No category" for a blank one, else the text in upper
// case) and its colour in the reports. Shared by the list and the reports.
#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>

namespace orvo {

class ExpenseCategories {
public:
    ExpenseCategories() = delete;

    // The nine categories the dialog offers, in their own order.
    [[nodiscard]] static const QStringList& defaults();
    // By the lower-case text, blanks kept: "food" gives "Food & Dining".
    [[nodiscard]] static QString displayName(const QString& category, bool english);
    // The reports' colour of a category; light grey for unknown and blank ones.
    [[nodiscard]] static QRgb reportColor(const QString& category);
};

}  // namespace orvo
