// Paints an employee row: avatar, name with role badges, employment type,
// department and status pill. Photos are decoded only for rows that are
// painted, kept in a cache of bounded size; unreadable bytes show initials.
// UI thread; owned by its view.
#pragma once

#include <QCache>
#include <QPixmap>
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

private:
    [[nodiscard]] QPixmap avatar(int row, qreal dpr) const;
    int paintBadge(QPainter* painter, int x, int centerY, const QString& text, const QColor& fg, const QColor& bg,
                   int radius, bool rtl) const;

    const EmployeeListModel* model_;
    // Decoded avatars by employee id; cost in kilobytes.
    mutable QCache<QString, QPixmap> avatars_{16 * 1024};
};

}  // namespace orvo
