// Paints a record card (leading icon circle, title, subtitle, chip, badge,
// the "Actions" button of a card with status moves, edit and delete
// buttons) and tells which part of a card a point hits.
// UI thread; owned by its view.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace orvo {

class HrRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardHeight = 76;
    static constexpr int buttonSize = 32;
    // What each detail line past the first adds to a card's height.
    static constexpr int lineRow = 20;

    HrRecordDelegate(bool canEdit, bool canDelete, QObject* parent = nullptr);
    // A card's title or subtitle as a card of that direction draws it. On a
    // right-to-left card a text with no right-to-left letter (a Latin name,
    // "Founders Day!") is isolated in its own direction, so marks at either
    // end stay where they were typed instead of moving to the other end.
    [[nodiscard]] static QString shownInCard(const QString& text, bool rightToLeft);
    // A complete button on the cards that allow it.
    void setCanComplete(bool can) { canComplete_ = can; }
    // The complete button in the leading circle's place, not at the trailing end.
    void setCompleteLeads(bool leads) { completeLeads_ = leads; }
    // Edit and delete drawn disabled and never hit.
    void setInertButtons(bool inert) { inert_ = inert; }
    // Which rows show the "Actions" button; none: no row does.
    void setActionsShown(std::function<bool(int row)> shown) { actionsShown_ = std::move(shown); }
    [[nodiscard]] bool showsActions(int row) const { return actionsShown_ && actionsShown_(row); }
    static constexpr int actionsWidth = 96;
    // A card's moves drawn as icon buttons in the "Actions" button's place.
    using InlineMoves = std::function<std::vector<HrCardButton>(int row)>;
    void setInlineMoves(InlineMoves moves) { inlineMoves_ = std::move(moves); }
    [[nodiscard]] bool hasInlineMoves() const { return bool(inlineMoves_); }
    [[nodiscard]] std::vector<HrCardButton> inlineMovesAt(int row) const
    {
        return inlineMoves_ ? inlineMoves_(row) : std::vector<HrCardButton>();
    }
    // The place of the row's move `index` (from the trailing end); empty when there is none.
    [[nodiscard]] QRect inlineMoveRect(const QRect& rect, int row, int index, Qt::LayoutDirection direction) const;
    // The move whose button `pos` hits, or -1.
    [[nodiscard]] int inlineMoveAt(const QRect& rect, int row, const QPoint& pos, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The part of a card in `rect` that `pos` hits: a button, else the card.
    // `withComplete`: the card shows the complete button.
    // `withActions`: the card shows the "Actions" button.
    [[nodiscard]] HrCardAction hitTest(const QRect& rect, const QPoint& pos, Qt::LayoutDirection direction,
                                       bool withComplete = false, bool withActions = false) const;
    [[nodiscard]] QRect buttonRect(const QRect& rect, HrCardAction action, Qt::LayoutDirection direction) const;

private:
    void paintHeading(QPainter* painter, const QStyleOptionViewItem& option, const HrCard& card) const;
    void paintActionsButton(QPainter* painter, const QRect& r, const QStyleOptionViewItem& option) const;
    void paintDateBox(QPainter* painter, const QStyleOptionViewItem& option, const QRect& box, const HrCard& card,
                      const QColor& accent) const;
    void paintBars(QPainter* painter, const QRect& area, const HrCard& card, const QStyleOptionViewItem& option) const;
    void paintTexts(QPainter* painter, const QRect& area, const HrCard& card, const QStyleOptionViewItem& option) const;
    // The card's detail lines from `first` (the subtitle's place) down.
    void paintLines(QPainter* painter, const QRect& first, const HrCard& card, const QStyleOptionViewItem& option) const;
    [[nodiscard]] int trailingWidth() const;
    [[nodiscard]] QRect leadingRect(const QRect& rect, Qt::LayoutDirection direction) const;
    [[nodiscard]] const QPixmap& icon(char16_t codePoint, const QColor& color, int size) const;

    bool canEdit_;
    bool canDelete_;
    bool canComplete_ = false;
    bool completeLeads_ = false;
    bool inert_ = false;
    std::function<bool(int row)> actionsShown_;
    InlineMoves inlineMoves_;
};

}  // namespace orvo
