// Paints every row of the assistant's answers list: group titles and the four
// kinds of answer tile (found record, calculation, action, sales answer).
// One delegate for the whole list, no widget per answer. A click on a tile
// reports its flat position; the copy button of a calculation copies its
// text instead and does not choose the answer. UI thread.
#pragma once

#include "app/features/assistant/services/zibbo_response.h"

#include <QStyledItemDelegate>

namespace orvo {

class ZibboResultTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The plain text the copy button puts on the clipboard.
    [[nodiscard]] static QString copyText(const CalculationResult& result);
    // Copies the text and confirms it with "Copied: <text>" for 2 s over the
    // window of `context`.
    static void copyToClipboard(QWidget* context, const CalculationResult& result);
    [[nodiscard]] static bool showsChevron(const SearchResult& result) { return !result.actions.empty(); }
    // How many of a sales answer's items the tile lists (the first five).
    [[nodiscard]] static int shownItemCount(const QueryResult& result);
    // A sales answer's item row split into its title and its value: the value
    // whole at the trailing end (as wide as the row at most), the title in the
    // rest. Left to right; the painter mirrors them.
    struct ItemColumns {
        QRect title;
        QRect value;
    };
    [[nodiscard]] static ItemColumns itemColumns(const QRect& row, const QString& value, const QFont& valueFont);
    // Where the copy button sits in a calculation tile's rectangle.
    [[nodiscard]] static QRect copyButtonRect(const QRect& tile, Qt::LayoutDirection direction);
    // The icon box's glyph (a Material Icons name) of a calculation.
    [[nodiscard]] static QString calculationIcon(CalculationResultType type);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void tapped(int flatIndex);
    void copyRequested(const orvo::CalculationResult& result);
};

}  // namespace orvo
