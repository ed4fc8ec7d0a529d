// One expense as the screens see it: amount in the main currency, the
// category's colour as a 32-bit ARGB value, notes absent or present. A value;
// the stored row (db::Expense, amounts in US dollars) is converted to and
// from it only by ExpenseService.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QRgb>
#include <QString>

#include <optional>

namespace orvo {

struct Expense {
    QString id;  // empty: not stored yet
    QString title;
    QString description;
    double amount = 0.0;
    QString category;
    QDateTime dateTime;  // local time
    QRgb color = 0;
    std::optional<QString> notes;

    // The same record under another id (the one a new expense was stored with).
    [[nodiscard]] Expense copyWith(const QString& newId) const;
    // "id", "title", "description", "amount", "category", "dateTime" (ISO text
    // without a zone), "color" (the ARGB integer), "notes" (text or null).
    [[nodiscard]] QJsonObject toJson() const;

    bool operator==(const Expense&) const = default;
};

}  // namespace orvo
