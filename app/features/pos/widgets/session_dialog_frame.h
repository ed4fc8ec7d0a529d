// The frame the cash-session summaries share (closing a session, a past
// session's details): an icon and title over a scrolling column of figures,
// the caller's buttons below. The widgets belong to the dialog; the frame only
// points at them. UI thread.
#pragma once

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

class QDialog;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvo::db {
struct PosSessionMovement;
}

namespace orvo {

struct CashSessionRow;

struct SessionDialogFrame {
    QVBoxLayout* outer = nullptr;   // the dialog's layout: title row, scroll area, then the buttons
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;  // where the figures go

    // Titles `dialog` (modal, in the till's language direction) and builds the frame into it.
    [[nodiscard]] static SessionDialogFrame build(QDialog* dialog, const QString& title, char16_t icon);
    // Closes the column and shows it: as tall as the figures up to what fits a
    // small screen. Styled fonts grow the rows once polished, so a little
    // extra keeps short sessions unscrolled.
    void finish();

    // A divider, then the heading when there is one.
    void addSection(const QString& heading);
    // The figures of the summary, each its label at the start and its value
    // at the end, coloured by what it does to the drawer, the balances bold,
    // a divider before the first balance. Answers each label with its value.
    std::vector<std::pair<QString, QLabel*>> addFigures(const std::vector<CashSessionRow>& rows);
    QLabel* addFigure(const CashSessionRow& row);
    // One row of `rowColumn`: the label at the start in the secondary colour,
    // the value after it in `valueColor`, weighed as given. Answers the value.
    static QLabel* addValueRow(QVBoxLayout* rowColumn, const QString& label, int labelWeight, const QString& value,
                               const QColor& valueColor, int valueWeight, Qt::Alignment valueAlignment = {});
    // One cash movement: in or out mark, time, reason (elided, whole in the tooltip), signed amount.
    void addMovement(const db::PosSessionMovement& movement);
};

}  // namespace orvo
