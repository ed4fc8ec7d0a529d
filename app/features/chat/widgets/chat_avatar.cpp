/*
 * Finds a user's picture in two asynchronous steps, first its path from the source and then the
 * decoding on a worker, and paints whichever state that has reached. Each load takes a new
 * generation number that both replies compare, so an answer for an earlier user or stamp is
 * dropped. The source has to be in place before setUser, since setting it starts no load by
 * itself.
 */
#include "app/features/chat/widgets/chat_avatar.h"

#include "app/features/chat/models/avatar_image_decoder.h"
#include "app/features/chat/models/sender_colors.h"

#include "base/workers/worker_pool.h"
#include "chat/state/future_reply.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent>

#include <cmath>

namespace orvo {

ChatAvatar::ChatAvatar(double radius, QWidget* parent) : QWidget(parent), radius_(radius)
{
    setFixedSize(sizeHint());
}

QSize ChatAvatar::sizeHint() const
{
    // Rounded up so a fractional radius is not cut off: 18.3 gives 36.6 and so 37 pixels.
    const int d = int(std::ceil(2 * radius_));
    return {d, d};
}

void ChatAvatar::setUser(const QString& userId, const QString& username, const QString& refreshStamp)
{
    const bool reload = userId != userId_ || refreshStamp != stamp_;
    userId_ = userId;
    username_ = username;
    stamp_ = refreshStamp;
    if (reload) {
        // Dropped at once, so the previous user's face is not shown while the new one loads.
        picture_ = {};
        load(false);
    }
    update();
}

void ChatAvatar::load(bool refetch)
{
    const int generation = ++generation_;
    if (!source_ || userId_.isEmpty()) {
        loading_ = false;
        // With nothing to ask, the signal fires before setUser returns, so listeners must be
        // connected by then.
        emit loaded();
        return;
    }
    loading_ = true;
    chat::onFutureReply(source_(userId_, refetch), this, [this, generation, refetch](QFuture<std::optional<QString>> done) {
        ChatAvatar* self = this;
        if (generation != generation_) return;
        std::optional<QString> path;
        try {
            path = done.result();
        } catch (const std::exception&) {
            // A failed lookup shows the initial.
        }
        if (!path || path->isEmpty()) {
            self->loading_ = false;
            self->update();
            emit self->loaded();
            return;
        }
        self->decode(*path, refetch);
    });
}

void ChatAvatar::decode(const QString& path, bool afterRefetch)
{
    // Read, not raised: decoding belongs to the load that found the path, and a newer load cancels
    // both.
    const int generation = generation_;
    // Taken here on the UI thread; the worker gets plain copies and never touches the widget.
    const double radius = radius_ * devicePixelRatioF();
    chat::onFutureReply(QtConcurrent::run(orvo::workerPool(), [path, radius] { return AvatarImageDecoder::decode(path, radius); }), this,
        [this, generation, afterRefetch](QFuture<QImage> done) {
            ChatAvatar* self = this;
            if (generation != generation_) return;
            const QImage image = done.result();
            if (image.isNull() && !afterRefetch && !self->recovered_.contains(self->userId_)) {
                // One recovery per view and user: a picture that is damaged
                // after a fresh download stays the initial.
                self->recovered_.insert(self->userId_);
                // This raises the generation and decodes with afterRefetch set, so a second null
                // image falls through to the end below. loaded is emitted there, not for the first
                // failure.
                self->load(true);
                return;
            }
            self->picture_ = image;
            self->loading_ = false;
            self->update();
            emit self->loaded();
        });
}

void ChatAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle(0, 0, 2 * radius_, 2 * radius_);
    if (!picture_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(circle, picture_);
        return;
    }
    // While loading, a plain grey disc stands in; the initial appears once the load has ended
    // without a picture.
    if (loading_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFE0E0E0));
        painter.drawEllipse(circle);
        return;
    }
    const AvatarColorScheme colors = SenderColors::avatarColors(userId_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawEllipse(circle);
    QFont font = painter.font();
    // A radius of 20 gives 12 px; the floor of 1 is there because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(0.6 * radius_))));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.foreground);
    painter.drawText(circle, Qt::AlignCenter, SenderColors::initialOf(username_));
}

}  // namespace orvo
