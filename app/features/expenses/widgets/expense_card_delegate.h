// Paints the rows of an ExpensesProxy: group headers (arrow, title, whole
// count and total), expense cards (category tile, title, date, category chip,
// amount, and when expanded the description, notes and action buttons) and
// the trailing progress row. Taps are hit-tested on the painted parts: a
// header folds its group, a card's top row expands it, a button reports its
// action. Mirrored in right-to-left. UI thread; owned by the view it paints.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <vector>

namespace orvo {

struct Expense;
class ExpensesProxy;

enum class ExpenseCardAction { edit, remove, restore };

class ExpenseCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 44;
    static constexpr int kMoreHeight = 48;
    static constexpr int kTopRow = 72;
    static constexpr int kExpandMs = 250;
    static constexpr int kTurnMs = 200;

    struct CardLayout {
        QRect card, top, tile, title, date, chip, amount, arrow;
        QRect details;  // description and notes, when expanded
        std::vector<std::pair<ExpenseCardAction, QRect>> buttons;
    };

    explicit ExpenseCardDelegate(ExpensesProxy* proxy, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    [[nodiscard]] CardLayout layoutOf(const QRect& rect, const Expense& expense, bool expanded,
                                      Qt::LayoutDirection direction, const QFont& font) const;
    void paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    // The turn of a group header's arrow in degrees: 0 open, a quarter turn
    // back folded, between while it turns.
    [[nodiscard]] double arrowTurn(const QString& title, Qt::LayoutDirection direction) const;
    // The category's icon: exact lower-case keys, the receipt for any other text.
    [[nodiscard]] static char16_t categoryIcon(const QString& category);

signals:
    void headerTapped(const QString& title);
    void cardTapped(const QString& expenseId);
    void actionPressed(const QString& expenseId, ExpenseCardAction action);

private:
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const Expense& expense) const;
    void paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const CardLayout& l,
                      const Expense& expense, const QColor& accent) const;
    void paintMore(QPainter* painter, const QStyleOptionViewItem& option) const;
    [[nodiscard]] int detailsHeight(const Expense& expense, int width, const QFont& font) const;
    // How far the card's details are open, 0 to 1; between while it opens or folds.
    [[nodiscard]] double openness(const QString& id) const;
    void animateExpansion(const QString& before, const QString& after);
    void relayout(const QString& id);

    ExpensesProxy* proxy_;
    QVariantAnimation* expansion_;
    QString opening_, folding_;
    double step_ = 1;
    QVariantAnimation* turn_;
    QString turning_;
    double turnStep_ = 1;
};

}  // namespace orvo
