// The frame both assignee pickers share: a title, a search field, a
// scrolling column of rows, the text shown when no row matches, and one
// footer button. The dialog fills the rows itself.
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvo {

struct SearchableListFrame {
    QLineEdit* search = nullptr;
    QWidget* rows = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    QLabel* empty = nullptr;

    // Lays the frame out on `dialog`, `footer` at the bottom right.
    static SearchableListFrame build(QDialog* dialog, const QString& title, const QString& searchPlaceholder,
                                     QPushButton* footer);
    // Removes every row, ready for the next fill.
    void clearRows();
    // Ends a fill of `shown` rows: the empty text shows only when none matched.
    void finishFill(int shown, const QString& emptyText);
};

}  // namespace orvo
