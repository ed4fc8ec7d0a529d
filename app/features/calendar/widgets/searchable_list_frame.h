// The frame both assignee pickers share: a title, a search field, a
// scrolling column of rows, the text shown when no row matches, and one
// footer button. The dialog fills the rows itself.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace orvo {

struct SearchableListFrame {
    QLineEdit* search = nullptr;
    QWidget* rows = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    QWidget* list = nullptr;  // the scrolling column, hidden while the empty text shows
    QLabel* empty = nullptr;

    // Lays the frame out on `dialog`, `footer` at the bottom right.
    static SearchableListFrame build(QDialog* dialog, const QString& title, const QString& searchPlaceholder,
                                     QPushButton* footer);
    // Removes every row, ready for the next fill.
    void clearRows();
    // Ends a fill of `shown` rows: the empty text shows only when none matched.
    void finishFill(int shown, const QString& emptyText);
    // Refills the rows: one made by `row` for each of `items` that `matches` the lowered search text; `noun`
    // names them in the empty text ("No contacts available", "No contacts found for "…"").
    template <typename Items, typename Matches, typename Row>
    void refill(const Items& items, Matches matches, Row row, const char* noun)
    {
        clearRows();
        const QString text = search->text();
        const QString lowered = text.toLower();
        int shown = 0;
        for (const auto& item : items) {
            if (!matches(item, lowered)) continue;
            rowLayout->addWidget(row(item));
            ++shown;
        }
        finishFill(shown, text.isEmpty() ? QStringLiteral("No %1 available").arg(QLatin1String(noun))
                                         : QStringLiteral("No %1 found for \"%2\"").arg(QLatin1String(noun), text));
    }
};

}  // namespace orvo
