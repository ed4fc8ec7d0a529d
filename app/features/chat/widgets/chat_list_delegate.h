// Paints the chat list's rows: a chat (initial avatar, semi-bold title, one
// elided preview line in its own direction, the delivery dot of the user's
// own last message, the age, the unread badge, the selected tint), a row
// still waiting for its user, the "Messages" header of a search, its spinner
// line and a message hit. Mirrors for right-to-left layouts. UI thread.
#pragma once

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>

namespace orvo {

class ChatListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int chatHeight = 72;
    static constexpr int hitHeight = 78;
    static constexpr int headerHeight = 36;
    static constexpr int avatarRadius = 24;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The decoded picture of an avatar id, null while there is none (the
    // initial is drawn); asking may start its load.
    using Pictures = std::function<QImage(const QString& avatarId)>;
    void setPictures(Pictures pictures) { pictures_ = std::move(pictures); }

    // The fonts the rows are painted in, for warming up ahead of a first paint.
    [[nodiscard]] static QList<QFont> paintedFonts();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintChat(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHit(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    Pictures pictures_;
};

}  // namespace orvo
