// Paints the contact cards of the list (no widget per card): avatar, name,
// type chip, role badges, the contact line and the action buttons, or the
// progress row. A press on an action button is reported as that action and
// is not a tap on the card. UI thread; owned by the contacts page.
#pragma once

#include "app/models/contact.h"

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <utility>

namespace orvo {

class ContactCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 76;
    static constexpr int kGap = 6;
    static constexpr int kButton = 32;
    enum class Action { none, message, edit, restore, remove };

    explicit ContactCardDelegate(QObject* parent = nullptr);

    // The buttons of a card, in order: Message (with a user name), Edit, then
    // Restore under the "deleted" filter or Delete otherwise.
    [[nodiscard]] static std::vector<Action> actionsOf(const Contact& contact, bool deletedFilter);
    [[nodiscard]] static Action actionAt(const QRect& card, const Contact& contact, bool deletedFilter,
                                         const QPoint& pos, Qt::LayoutDirection direction);
    // Where a card draws one of its buttons; empty when the card has none such.
    [[nodiscard]] static QRect buttonRectOf(const QRect& card, const Contact& contact, bool deletedFilter, Action action,
                                            Qt::LayoutDirection direction);
    // A button's label, its tooltip, in the active language.
    [[nodiscard]] static QString actionLabel(Action action);
    // The second line: position, formatted phone and e-mail joined by bullets;
    // the phone is isolated so its groups keep their order after Arabic words.
    [[nodiscard]] static QString infoLine(const Contact& contact);
    // The role badges beside the type chip, in the active language.
    [[nodiscard]] static QString customerBadge();
    [[nodiscard]] static QString vendorBadge();
    [[nodiscard]] static QString studentBadge();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A button's label as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Whether the release the view reports as a click was an action button's
    // (the view reports it as a click all the same); asked once per click.
    [[nodiscard]] bool takeActionRelease() { return std::exchange(actionRelease_, false); }

signals:
    void actionPressed(const Contact& contact, ContactCardDelegate::Action action);

private:
    // The card's rounded face and border, drawn once per size and state: an
    // antialiased stroke of a card's height is the dearest part of a frame.
    [[nodiscard]] const QPixmap& cardFace(QSize size, qreal pixelRatio, bool selected) const;
    // `ground` is the list's background, which shows through a chosen card's tint.
    void paintCard(QPainter* p, const QRect& card, const Contact& c, bool selected, bool student,
                   bool deletedFilter, Qt::LayoutDirection direction, const QColor& ground) const;

    struct Face {
        QSize size;
        qreal pixelRatio = 0;
        QColor border, fill;
        QPixmap pixmap;
    };
    mutable Face faces_[2];  // unselected, selected
    bool actionRelease_ = false;
};

}  // namespace orvo
