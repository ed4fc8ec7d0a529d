/*
 * Shows a conversation as a scroll area anchored at its bottom edge: row 0 is the newest, and
 * place_ names the row at that edge with the pixels of it that lie below. Rows are measured on
 * demand, so heights_ and laid_ cache what was built, and the scroll bar runs on an average
 * height. Scrolling and changes to the model or the size adjust place_; normalize() then brings it
 * into range before syncScrollBar() and a repaint. Painting and hit tests go through
 * visibleRows(), which first settles a layout put off by settleLater().
 */
#include "app/features/chat/widgets/conversation_list_view.h"

#include "app/features/chat/widgets/bubble_flash.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/models/swipe_to_reply_tracker.h"
#include "app/features/chat/widgets/voice_bubble.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvo {

namespace {

// Upper limit of laid_. Heights are kept apart in heights_, so a row whose layout was dropped
// still has its height without being built again.
constexpr std::size_t kKeptLayouts = 160;
constexpr double kWheelStep = 60;  // pixels per notch

}  // namespace

ConversationListView::ConversationListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the dirty
    // rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setAutoFillBackground(false);
    palette_ = BubblePalette::fromCurrentTheme();
    options_.now = QDateTime::currentDateTime();
    flash_ = new BubbleFlash(this);
    connect(flash_, &BubbleFlash::changed, viewport(), qOverload<>(&QWidget::update));
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(holdMs);
    connect(hold_, &QTimer::timeout, this, [this] {
        const int row = pressedRowNow();
        if (row < 0) return;
        finishSwipe(true);
        pressed_.reset();  // the release after a hold is no tap
        // While a selection is open, a hold toggles the message instead of asking for the menu; a
        // burst entry does neither.
        if (!selection_.isEmpty()) {
            if (!model_->entry(row).isBurst()) emit selectionToggled(model_->entry(row).newest().id);
            return;
        }
        requestMenu(row, holdAt_);
    });
}

ConversationListView::~ConversationListView()
{
    // Cut here, while the members that the slots touch still exist; QObject's own clean-up runs
    // after they are destroyed.
    for (const QMetaObject::Connection& c : connections_) disconnect(c);
    disconnect(mediaConnection_);
}

void ConversationListView::setMediaThumbnails(MediaBubbleThumbnails* thumbnails)
{
    disconnect(mediaConnection_);
    options_.media = thumbnails;
    if (thumbnails)
        mediaConnection_ = connect(thumbnails, &MediaBubbleThumbnails::pictureReady, this, &ConversationListView::onPictureReady);
    // The thumbnails are part of the options each layout is built with, so layouts and heights
    // made with the former ones cannot stay.
    forgetAll();
    viewport()->update();
}

void ConversationListView::onPictureReady(const QString& messageId, bool sizeChanged)
{
    if (sizeChanged && model_) {
        const int row = model_->rowOfMessage(messageId);
        // Collects keys and not rows, since rows can shift before the posted pass runs.
        if (row >= 0) resized_.insert(model_->entry(row).key);
        // Pictures land in bunches: one layout pass for all of a turn's.
        if (!resized_.isEmpty() && !relayoutPosted_) {
            relayoutPosted_ = true;
            QTimer::singleShot(0, this, [this] {
                relayoutPosted_ = false;
                // A new picture size leaves the entry's revision as it was, so the cached height
                // and layout would still match; both must be removed by key.
                for (const QString& key : std::as_const(resized_)) heights_.remove(key);
                laid_.remove_if([&](const Laid& l) { return resized_.contains(l.key); });
                resized_.clear();
                normalize();
                syncScrollBar();
                viewport()->update();
            });
        }
    }
    viewport()->update();
}

void ConversationListView::setModel(ConversationEntriesModel* model)
{
    for (const QMetaObject::Connection& c : connections_) disconnect(c);
    connections_.clear();
    model_ = model;
    // Row numbers and heights of the former model mean nothing in the new one: the view starts
    // again at the newest message.
    place_ = {};
    forgetAll();
    if (model) {
        connections_.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                                       [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); }));
        connections_.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this,
                                       [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); }));
        connections_.push_back(connect(model, &QAbstractItemModel::dataChanged, this,
                                       [this](const QModelIndex& a, const QModelIndex& b) { onDataChanged(a.row(), b.row()); }));
        connections_.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] {
            place_ = {};
            forgetAll();
            viewport()->update();
        }));
    }
    syncScrollBar();
    viewport()->update();
}

void ConversationListView::setOptions(BubbleOptions options)
{
    MediaBubbleThumbnails* media = options_.media;  // set by setMediaThumbnails only
    options_ = std::move(options);
    options_.media = media;
    forgetAll();
    viewport()->update();
}

void ConversationListView::setSelection(const QSet<QString>& messageIds)
{
    // A repaint is enough: the selection moves bubbles at paint time and is no part of a layout.
    selection_ = messageIds;
    viewport()->update();
}

// In viewport coordinates, and empty for a message that is not in sight, since it searches the
// visible rows alone.
QRectF ConversationListView::bubbleRectOf(const QString& messageId) const
{
    if (!model_) return {};
    for (const Visible& v : visibleRows()) {
        for (const chat::Message* m : model_->entry(v.row).messages) {
            if (m->id == messageId) return layoutOf(v.row).bubbleRect().translated(0, v.top);
        }
    }
    return {};
}

void ConversationListView::requestMenu(int row, QPoint viewportPos)
{
    const ConversationEntry& e = model_->entry(row);
    if (e.newest().type == QLatin1String("system")) return;
    QPointF inRow;
    // The row must still lie under the point, or no menu is asked for. inRow then gives the row's
    // top: a point at y 300 that is 40 into its row puts the top at 260.
    if (rowAt(viewportPos, &inRow) != row) return;
    const QRectF bubble = layoutOf(row).bubbleRect().translated(0, viewportPos.y() - inRow.y());
    QWidget* top = window();
    const QPoint offset = viewport()->mapTo(top, QPoint(0, 0));
    emit menuRequested(e.newest().id, viewport()->mapTo(top, viewportPos), bubble.translated(offset));
}

// Called twice per row by paintEvent(): first without the mark, for a tint under the bubble, then
// with it, for a circle on top. Burst and system entries get neither.
void ConversationListView::paintSelection(QPainter& painter, const ConversationEntry& entry,
                                          const MessageBubbleLayout& layout, double top, double height, bool mark) const
{
    if (entry.isBurst() || entry.newest().type == QLatin1String("system")) return;
    const bool selected = selection_.contains(entry.newest().id);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!mark) {
        if (selected) {
            QColor tint = palette_.primary;
            tint.setAlphaF(0.10);
            // The message, not the day above it: the date separator is no part of what was chosen.
            const double from = std::min(layout.messageTop(), height);
            painter.fillRect(QRectF(0, top + from, viewport()->width(), height - from), tint);
        }
        painter.restore();
        return;
    }
    // Beside the bubble's top, at the outer side: left for others' messages, right for one's own.
    const QRectF bubble = layout.bubbleRect().translated(0, top);
    const bool atRight = bubble.center().x() > viewport()->width() / 2.0;
    // 26 is the circle's 20 plus the 6 px margin used on the left: in a viewport 400 wide the
    // right circle spans 374 to 394.
    const QRectF circle(atRight ? viewport()->width() - 26 : 6, bubble.top() + 4, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette_.surface);
    painter.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
    if (selected) {
        painter.setBrush(palette_.primary);
        painter.drawEllipse(circle);
        painter.setPen(QPen(palette_.onPrimary, 2));
        painter.drawPolyline(QPolygonF({circle.topLeft() + QPointF(5, 10), circle.topLeft() + QPointF(9, 14),
                                        circle.topLeft() + QPointF(15, 6)}));
    } else {
        painter.setPen(QPen(palette_.outline, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

void ConversationListView::setPalette(const BubblePalette& palette)
{
    palette_ = palette;
    // Layouts are built with the palette, so a repaint alone would show the old colours.
    forgetAll();
    viewport()->update();
}

void ConversationListView::setHighlightedMessage(const QString& messageId)
{
    highlighted_ = messageId;
    if (messageId.isEmpty()) flash_->stop();
    else flash_->start();
    viewport()->update();
}

double ConversationListView::flashLevel() const { return highlighted_.isEmpty() ? 0.0 : flash_->level(); }

void ConversationListView::relayOutCardLink(const QString& link)
{
    const auto keys = keysOfCardLink_.constFind(link);
    if (keys == keysOfCardLink_.constEnd()) return;
    for (const QString& key : *keys) heights_.remove(key);
    // Last use of keys: normalize() may lay rows out, and layoutOf() then adds to keysOfCardLink_,
    // the container this iterator points into.
    laid_.remove_if([&](const Laid& laid) { return keys->contains(laid.key); });
    // The place is (row, offset) from the bottom: a card growing above keeps the reader where it was.
    normalize();
    syncScrollBar();
    viewport()->update();
}

void ConversationListView::forgetAll()
{
    heights_.clear();
    keysOfCardLink_.clear();
    laid_.clear();
    measuredSum_ = 0;
    measuredCount_ = 0;
}

// Returns the row's layout from the cache, or builds it. A hit needs the same key, revision and
// width, and moves to the front, so the entry dropped from the back is the one unused for longest.
// The reference survives such moves because the layout sits behind a unique_ptr, but not its
// eviction or forgetAll().
MessageBubbleLayout& ConversationListView::layoutOf(int row) const
{
    const ConversationEntry& e = model_->entry(row);
    const double width = viewport()->width();
    for (auto it = laid_.begin(); it != laid_.end(); ++it) {
        if (it->key == e.key && it->revision == e.revision && it->width == width) {
            if (it != laid_.begin()) laid_.splice(laid_.begin(), laid_, it);
            return *laid_.front().layout;
        }
    }
    BubbleOptions options = options_;
    options.listWidth = width;
    Laid laid{e.key, e.revision, width, std::make_unique<MessageBubbleLayout>(e, options, palette_)};
    ++layoutsBuilt_;
    laid_.push_front(std::move(laid));
    if (laid_.size() > kKeptLayouts) laid_.pop_back();
    MessageBubbleLayout& layout = *laid_.front().layout;
    if (!layout.cardLink().isEmpty()) keysOfCardLink_[layout.cardLink()].insert(e.key);
    Cached& cached = heights_[e.key];
    // A key without a stored height enters the average; a new revision or width of a known key
    // replaces its height and leaves the sum alone.
    if (cached.height <= 0) {
        measuredSum_ += layout.height();
        ++measuredCount_;
    }
    cached = {e.revision, width, layout.height()};
    return layout;
}

double ConversationListView::rowHeight(int row) const
{
    const ConversationEntry& e = model_->entry(row);
    const auto it = heights_.constFind(e.key);
    if (it != heights_.constEnd() && it->revision == e.revision && it->width == viewport()->width()) return it->height;
    return layoutOf(row).height();
}

const MessageBubbleLayout& ConversationListView::rowLayout(int row) const { return layoutOf(row); }

// The 80 stands in until something is measured, which keeps scrollContentsBy() from dividing by
// zero.
double ConversationListView::averageHeight() const { return measuredCount_ > 0 ? measuredSum_ / measuredCount_ : 80; }

// Puts the layout off to a queued call, with one posted at a time. If a paint or hit test comes
// first, ensureSettled() does the work there and the queued call finds nothing left to do.
void ConversationListView::settleLater()
{
    unsettled_ = true;
    viewport()->update();
    if (settlePosted_) return;
    settlePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePosted_ = false;
            ensureSettled();
        },
        Qt::QueuedConnection);
}

void ConversationListView::ensureSettled() const
{
    if (!unsettled_) return;
    // Const readers such as visibleRows() must see a settled place, hence the cast. normalize()
    // clears unsettled_ first.
    auto* self = const_cast<ConversationListView*>(this);
    self->normalize();
    self->syncScrollBar();
}

// Restores the rule that offset lies within the anchor row. With row 0 at 50 px and row 1 at 80,
// an offset of 120 on row 0 becomes 70 on row 1; an offset of -10 on row 1 becomes 40 on row 0. An
// empty model resets the place.
void ConversationListView::normalize()
{
    unsettled_ = false;
    if (!model_ || model_->rowCount() == 0) {
        place_ = {};
        return;
    }
    const int count = model_->rowCount();
    place_.row = std::clamp(place_.row, 0, count - 1);
    // Offset grows as the reader goes back: past the row's height the next
    // (older) row takes the bottom edge; below 0 the newer one does.
    while (place_.offset >= rowHeight(place_.row) && place_.row + 1 < count) {
        place_.offset -= rowHeight(place_.row);
        ++place_.row;
    }
    while (place_.offset < 0 && place_.row > 0) {
        --place_.row;
        place_.offset += rowHeight(place_.row);
    }
    if (place_.row == 0 && place_.offset < 0) place_.offset = 0;
    clampTop();
}

void ConversationListView::clampTop()
{
    // The oldest row never comes down from the top edge; a short conversation
    // sits at the bottom.
    const int count = model_->rowCount();
    const double view = viewport()->height();
    double above = -place_.offset;  // bottom of the anchor row, from the viewport's bottom, upward
    int row = place_.row;
    double top = above + rowHeight(row);
    while (top < view && row + 1 < count) top += rowHeight(++row);
    if (top >= view || row + 1 < count) return;
    // Example with a view of 600 and rows 0 to 3 of 100, 150, 200 and 200 px: anchored at row 2
    // with offset 0, the rows reach up to 400, so 200 is left over. Taking it off gives -200, then
    // -50 on row 1, then 50 on row 0, and the four rows fill the view exactly.
    const double excess = view - top;  // space left above the oldest row
    place_.offset -= excess;
    while (place_.offset < 0 && place_.row > 0) {
        --place_.row;
        place_.offset += rowHeight(place_.row);
    }
    // Reached when the whole conversation is shorter than the view: it then rests on the bottom
    // edge.
    if (place_.row == 0 && place_.offset < 0) place_.offset = 0;
}

double ConversationListView::offsetFromBottom() const
{
    ensureSettled();
    return distanceFromBottom();
}

// Works on place_ as it stands and does not settle, unlike offsetFromBottom(). relayOut() relies
// on this: it syncs the bar and still leaves the layout for later.
double ConversationListView::distanceFromBottom() const
{
    if (!model_ || model_->rowCount() == 0) return 0;
    double sum = place_.offset;
    const double avg = averageHeight();
    for (int r = 0; r < place_.row; ++r) {
        const auto it = heights_.constFind(model_->entry(r).key);
        // Takes a stored height even from another width or revision; this sum feeds an estimate,
        // and measuring here would build layouts for rows out of sight.
        sum += it != heights_.constEnd() ? it->height : avg;
        if (r > 400) {  // far back: the estimate is as good
            // r is 401 here. With the place at row 1000, rows 402 to 999 remain, which is 1000 -
            // 401 - 1 = 598; row 1000 itself adds its offset alone.
            sum += (place_.row - r - 1) * avg;
            break;
        }
    }
    return sum;
}

void ConversationListView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int count = model_ ? model_->rowCount() : 0;
    const double total = count * averageHeight();
    const int maximum = std::max(0, int(total - viewport()->height()));
    // setRange() and setValue() can call scrollContentsBy(), which would replace the exact place
    // with one guessed from the bar. The flag makes it return at once.
    syncingBar_ = true;
    bar->setRange(0, maximum);
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(int(kWheelStep));
    // The bar counts from the top, the place from the bottom. 100 rows at 80 px in a view of 600
    // give a maximum of 7400; 400 px from the bottom is then the value 7000.
    bar->setValue(std::max(0, maximum - int(distanceFromBottom())));
    syncingBar_ = false;
}

void ConversationListView::scrollContentsBy(int, int)
{
    if (syncingBar_ || !model_) return;
    // The bar is an estimate: dragging it picks the row by average height.
    QScrollBar* bar = verticalScrollBar();
    const double fromBottom = bar->maximum() - bar->value();
    const double avg = averageHeight();
    // With an average of 80, 430 px from the bottom becomes row 5, offset 30. Real heights differ,
    // so normalize() must follow; it also clamps a row past the end.
    place_ = {int(fromBottom / avg), std::fmod(fromBottom, avg)};
    normalize();
    syncScrollBar();
    viewport()->update();
    emit placeChanged();
}

void ConversationListView::scrollByPixels(double dy)
{
    if (!model_ || model_->rowCount() == 0) return;
    ensureSettled();
    // A positive dy goes back to older messages. Either end is left to normalize(), and
    // placeChanged is sent even if nothing moved.
    place_.offset += dy;
    normalize();
    syncScrollBar();
    viewport()->update();
    emit placeChanged();
}

void ConversationListView::scrollToBottom()
{
    place_ = {};
    normalize();
    syncScrollBar();
    viewport()->update();
    emit placeChanged();
}

bool ConversationListView::scrollToRow(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount()) return false;
    // Centres the row: 100 px in a view of 600 gives -250, its bottom 250 above the lower edge. A
    // row of 800 gives 100, so it sticks out equally at both ends. normalize() then turns a
    // negative offset into a newer anchor row, and near the ends of the conversation the row ends
    // up off centre.
    place_ = {row, -(viewport()->height() - rowHeight(row)) / 2};
    normalize();
    syncScrollBar();
    viewport()->update();
    emit placeChanged();
    return true;
}

void ConversationListView::onRowsInserted(int first, int last)
{
    const int n = last - first + 1;
    // Rows inserted at or below the reader's row push it up by as many
    // rows, so the same messages stay in sight; a reader at the very bottom
    // stays there and sees the arrival.
    const bool atBottom = place_.row == 0 && place_.offset <= 0.5;
    // Two rows inserted at 0 move a reader at row 5 to row 7; rows inserted at 10 leave the place
    // alone.
    if (!(atBottom && first == 0) && first <= place_.row) place_.row += n;
    if (beyondTheTop(first)) {
        // Nothing in sight changed, but the row count did, and the bar's range depends on it.
        syncScrollBar();
        return;
    }
    relayOut();
}

bool ConversationListView::beyondTheTop(int first) const
{
    // Rows from `first` on, older than the anchor, change nothing in sight
    // (the open's later chunks, the old oldest row's separator) unless the
    // rows shown leave room up to them.
    if (unsettled_ || first <= place_.row) return false;
    // The model already holds the change, so new rows that fill free room at the top show up in
    // this list. An unsettled view was turned away above, because this call would force the layout
    // that settleLater() put off.
    const std::vector<Visible> rows = visibleRows();
    return std::none_of(rows.begin(), rows.end(), [first](const Visible& v) { return v.row >= first; });
}

void ConversationListView::onRowsRemoved(int first, int last)
{
    const int n = last - first + 1;
    // With rows 2 to 4 removed, an anchor at 6 becomes 3. If the anchor itself went, the row now
    // at that index takes the bottom edge; normalize() clamps it should the oldest rows have gone.
    if (place_.row > last) place_.row -= n;
    else if (place_.row >= first) place_ = {first, 0};
    relayOut();
}

void ConversationListView::onDataChanged(int first, int last)
{
    (void)last;
    if (beyondTheTop(first)) return;
    // Heights are keyed by revision: a changed row measures again; the
    // anchor row keeps its bottom, so rows above it grow upward.
    relayOut();
}

void ConversationListView::relayOut()
{
    // Holds for exactly row 0 with offset 0; a reader a fraction of a pixel away is laid out at
    // once.
    if (place_ == Place{}) {
        // The very bottom is where normalizing leaves it whatever the rows
        // measure: their layout can wait for an event of its own.
        syncScrollBar();
        settleLater();
        return;
    }
    normalize();
    syncScrollBar();
    viewport()->update();
}

// Rows that cross the viewport with their tops in its coordinates, negative for one cut by the
// upper edge. In a view of 600, an anchor row of 100 px with offset 30 runs from 530 to 630, and
// the next older row ends at 530. From the anchor on, the list runs upward, not down the screen.
std::vector<ConversationListView::Visible> ConversationListView::visibleRows() const
{
    ensureSettled();
    std::vector<Visible> rows;
    if (!model_ || model_->rowCount() == 0) return rows;
    const double view = viewport()->height();
    const double anchorBottom = view + place_.offset;
    // Newer rows below the anchor, bottom last.
    double top = anchorBottom;
    std::vector<Visible> below;
    for (int r = place_.row - 1; r >= 0 && top < view; --r) {
        const double h = rowHeight(r);
        below.push_back({r, top, h});
        top += h;
    }
    double bottom = anchorBottom;
    for (int r = place_.row; r < model_->rowCount() && bottom > 0; ++r) {
        const double h = rowHeight(r);
        rows.push_back({r, bottom - h, h});
        bottom -= h;
    }
    rows.insert(rows.begin(), below.begin(), below.end());
    return rows;
}

int ConversationListView::rowAt(QPoint pos, QPointF* inRow) const
{
    for (const Visible& v : visibleRows()) {
        // The lower border belongs to the row beneath, so no point matches two rows. The gap above
        // a short conversation gives -1.
        if (pos.y() >= v.top && pos.y() < v.top + v.height) {
            if (inRow) *inRow = QPointF(pos.x(), pos.y() - v.top);
            return v.row;
        }
    }
    return -1;
}

void ConversationListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette_.page.isValid() ? palette_.page : QColor(Qt::white));
    if (!model_) return;
    painted_ = {-1, -1};
    const std::vector<Visible> rows = visibleRows();
    const QRect dirty = event->rect();
    for (const Visible& v : rows) {
        // A repaint of one row (a voice note's progress) leaves the others be.
        if (v.top > dirty.bottom() + 1 || v.top + v.height < dirty.top()) {
            // A row left out of this repaint is still on screen, so it counts in the painted_
            // range; otherwise a partial repaint would narrow the range.
            painted_.first = painted_.first < 0 ? v.row : std::min(painted_.first, v.row);
            painted_.second = std::max(painted_.second, v.row);
            continue;
        }
        const MessageBubbleLayout& layout = layoutOf(v.row);
        const ConversationEntry& e = model_->entry(v.row);
        // The swipe moves this one bubble at paint time, with no new layout. In an open selection
        // the room for the mark replaces it, except for burst and system entries.
        double shift = e.key == swipeKey_ ? swipeOffset_ : 0;
        if (!selection_.isEmpty() && !e.isBurst() && e.newest().type != QLatin1String("system")) {
            // The bubble makes room for the mark at its outer side.
            shift = layout.bubbleRect().center().x() > viewport()->width() / 2.0 ? -24 : 24;
        }
        if (!selection_.isEmpty()) paintSelection(painter, e, layout, v.top, v.height, false);
        layout.paint(painter, QPointF(shift, v.top));
        if (!selection_.isEmpty()) paintSelection(painter, e, layout, v.top, v.height, true);
        if (flashLevel() > 0) {
            // A burst holds several messages, so each id is compared; a match lights the whole
            // bubble.
            for (const chat::Message* m : e.messages) {
                if (m->id != highlighted_) continue;
                // The jump's flash: light blue over the bubble only.
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x81, 0xD4, 0xFA, int(std::lround(BubbleFlash::peakOpacity * flashLevel() * 255))));
                painter.drawRoundedRect(layout.bubbleRect().translated(shift, v.top), 18, 18);
            }
        }
        painted_.first = painted_.first < 0 ? v.row : std::min(painted_.first, v.row);
        painted_.second = std::max(painted_.second, v.row);
    }
}

void ConversationListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Heights are per width; the new width measures again as rows show.
    laid_.clear();
    measuredSum_ = 0;
    measuredCount_ = 0;
    // The place is measured from the bottom, so the anchor row keeps its distance to the lower
    // edge when the height changes. heights_ needs no clearing: rowHeight() turns down an entry of
    // another width.
    relayOut();
}

void ConversationListView::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they come. Otherwise 120 units are one notch: 240 scrolls 120 px
    // towards older messages, and a fine wheel's 30 scrolls 15.
    const double dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * kWheelStep;
    scrollByPixels(dy);
    event->accept();
}

void ConversationListView::repaintMessage(const QString& messageId)
{
    const QRectF rect = bubbleRectOf(messageId);
    // A message out of sight has an empty rectangle and costs no repaint. For others the rectangle
    // is rounded outward and widened by 2 px, and paintEvent() skips the rows outside it.
    if (!rect.isEmpty()) viewport()->update(rect.toAlignedRect().adjusted(-2, -2, 2, 2));
}

}  // namespace orvo
