// Paints an employee row: avatar, name with role badges, employment type,
// department and status pill. Photos are decoded on a worker, for rows that
// are painted (the first screen's come decoded with the rows), and kept in a
// cache of bounded size; a row shows its initials until its photo is ready,
// and for unreadable bytes. UI thread; owned by its view.
#pragma once

#include "app/widgets/card_frame_cache.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>

namespace orvo {

class EmployeeListModel;

class EmployeeListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 72;
    static constexpr int avatarSize = 44;
    static constexpr int departmentWidth = 160;
    static constexpr int statusWidth = 100;

    explicit EmployeeListDelegate(const EmployeeListModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Avatars already made, by employee id, at pixel ratio `dpr`.
    void addAvatars(const QHash<QString, QImage>& avatars, qreal dpr);
    // The employees whose avatars `addAvatars` should bring for the first
    // screen: the first rows of a list `height` pixels high.
    [[nodiscard]] static int firstScreenRows(int height) { return height / rowHeight + 2; }
    // A stored text (a name, a job title, a department) as a card of that
    // direction draws it: on a right-to-left card isolated in its own
    // direction, so signs typed at either end stay where they were typed.
    [[nodiscard]] static QString shownInCard(const QString& text, bool rightToLeft);

signals:
    void avatarReady();

private:
    [[nodiscard]] QPixmap avatar(int row, qreal dpr) const;
    void decodeLater(const QString& key, const QByteArray& photo, const QString& initials, qreal dpr) const;
    int paintBadge(QPainter* painter, int x, int centerY, const QString& text, const QColor& fg, const QColor& bg,
                   int radius, bool rtl) const;

    const EmployeeListModel* model_;
    // Decoded avatars by employee id; cost in kilobytes.
    mutable QCache<QString, QPixmap> avatars_{16 * 1024};
    mutable QSet<QString> decoding_;
    mutable CardFrameCache frames_;
    mutable QHash<QString, QPixmap> initials_;  // shown while a photo decodes
};

}  // namespace orvo
