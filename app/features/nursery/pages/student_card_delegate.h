// Paints the student cards of the students page's list (no widget per card):
// avatar, name, status and deleted badges, the info line and the Edit and
// Delete or Restore buttons, or the progress row. A press on a button is
// reported as that action, never as a tap on the card. Fonts, laid-out
// texts and scaled photos are kept between paints: shaping every text of
// every card again cost most of a frame. UI thread; owned by the students
// page.
#pragma once

#include "app/data/tables/school_tables.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

#include <memory>

namespace orvo {

class StudentCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 76;
    static constexpr int kGap = 6;
    static constexpr int kButton = 32;
    enum class Action { none, tap, edit, remove, restore };

    explicit StudentCardDelegate(QObject* parent = nullptr);
    ~StudentCardDelegate() override;

    // Edit, then Restore under the "deleted" filter or Delete otherwise.
    [[nodiscard]] static Action actionAt(const QRect& card, bool deletedFilter, const QPoint& pos,
                                         Qt::LayoutDirection direction);
    // A button's name, as its tooltip and the keyboard's menu say it.
    [[nodiscard]] static QString actionLabel(Action action);
    // "ID: …", the class name when that class is loaded, the birth date d/M/yyyy, joined by " • ".
    [[nodiscard]] static QString infoLine(const db::Student& student, const QHash<qint64, QString>& groupNames);
    [[nodiscard]] static QString initials(const db::Student& student);
    // The status colour: active green, inactive amber, graduated blue, else grey.
    [[nodiscard]] static QColor statusColor(const QString& status);
    // The status chip's words in the active language; an unknown status as stored, in capitals.
    [[nodiscard]] static QString statusChip(const QString& status);
    // The status chip's text on a card of `cardFill`: the status's hue, readable on its wash.
    [[nodiscard]] static QColor statusTextColor(const QString& status, const QColor& cardFill);
    // A card's own fill, selected or not (translucent over the list).
    [[nodiscard]] static QColor cardFill(bool selected);
    // The symbol and colour of a card's button: 0 Edit, 1 Delete (Restore under the deleted filter).
    struct ButtonLook {
        char16_t icon;
        QColor colour;
    };
    [[nodiscard]] static ButtonLook buttonLook(int position, bool deletedFilter);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // What a card says under the pointer: the buttons' names and, over the
    // face drawn for a student linked to a contact, that profile. Empty
    // elsewhere, and over the face before the card was first painted.
    [[nodiscard]] QString tooltipAt(const QRect& card, const db::Student& student, bool deletedFilter,
                                    const QPoint& pos, Qt::LayoutDirection direction) const;

signals:
    void actionPressed(qint64 studentId, StudentCardDelegate::Action action);

private:
    struct PaintCache;

    void paintCard(QPainter* p, const QRect& card, const db::Student& s, bool selected, bool deletedFilter,
                   const QHash<qint64, QString>& groupNames, Qt::LayoutDirection direction) const;
    // Where a card's texts go: between the avatar and the buttons, the name line centred on lineY.
    struct TextColumn {
        int start = 0;
        int end = 0;
        int width = 0;
        int lineY = 0;
        Qt::Alignment lead;
    };
    // The steps of paintCard, in order; each sets the font and pen it draws with.
    [[nodiscard]] QRect paintAvatar(QPainter* p, PaintCache& cache, const QRect& card, const db::Student& s,
                                    const QColor& fill, bool rtl) const;
    void paintNameLine(QPainter* p, PaintCache& cache, const QRect& card, const db::Student& s, const QColor& fill,
                       const TextColumn& column, bool rtl) const;
    void paintInfoLine(QPainter* p, PaintCache& cache, const db::Student& s, const QColor& fill,
                       const TextColumn& column, const QHash<qint64, QString>& groupNames) const;
    static void paintCardButtons(QPainter* p, const QRect& card, bool deletedFilter, Qt::LayoutDirection direction);
    [[nodiscard]] PaintCache& cacheFor(const QFont& base) const;
    [[nodiscard]] QImage cachedPhoto(PaintCache& cache, const db::Student& s, const QSize& size) const;

    mutable std::unique_ptr<PaintCache> cache_;
    // Where the last paint put each student's profile face, from its card's corner.
    mutable QHash<qint64, QRect> profileFaces_;
};

}  // namespace orvo
