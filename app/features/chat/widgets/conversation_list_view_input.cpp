// The conversation list's pointer input: taps on bubble regions, the hold
// that opens the menu or marks, swipe to reply and seeking along a voice
// note's waveform.
#include "app/features/chat/widgets/conversation_list_view.h"

#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/models/swipe_to_reply_tracker.h"
#include "app/features/chat/widgets/voice_bubble.h"

#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <utility>

namespace orvo {

bool ConversationListView::isHolding() const { return hold_->isActive(); }

// Finds the pressed entry's row as it stands now, or -1. The row number from the press is tried
// first and holds only while its key still matches: press row 3, let two newer entries arrive at
// the bottom, and the entry is row 5 while row 3 shows another key.
int ConversationListView::pressedRowNow() const
{
    if (!model_ || pressedKey_.isEmpty()) return -1;
    if (pressedRow_ >= 0 && pressedRow_ < model_->rowCount() && model_->entry(pressedRow_).key == pressedKey_) return pressedRow_;
    // Moved: find it again; gone, the press leads nowhere.
    const int row = model_->rowOfMessage(pressedKey_);
    // The key is compared once more, so a row found for the id but carrying another key counts as
    // gone.
    return row >= 0 && model_->entry(row).key == pressedKey_ ? row : -1;
}

// Records what was pressed, by entry key and hit region, and starts what the press may become: a
// menu, a seek, a mark, a hold or a swipe. The last press is wiped before the early return, so a
// press beside the rows leaves pressedRowNow() at -1.
void ConversationListView::mousePressEvent(QMouseEvent* event)
{
    QPointF inRow;
    pressedRow_ = rowAt(event->position().toPoint(), &inRow);
    pressed_.reset();
    hold_->stop();
    pressedKey_.clear();
    if (pressedRow_ < 0) return;
    pressedKey_ = model_->entry(pressedRow_).key;
    // pressed_ stays empty on this path, so the release that follows acts as no tap.
    if (event->button() == Qt::RightButton) {
        if (selection_.isEmpty() && layoutOf(pressedRow_).hitTest(inRow).kind != BubbleHitKind::none)
            requestMenu(pressedRow_, event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    pressed_ = layoutOf(pressedRow_).hitTest(inRow);
    holdAt_ = event->position().toPoint();
    // Seeking comes before the hold and the swipe and returns without starting either; otherwise a
    // slow drag along the waveform would open the menu or turn into a reply.
    if (pressed_->kind == BubbleHitKind::voice && selection_.isEmpty() && seekVoice(pressedRow_, inRow)) return;
    if (!selection_.isEmpty()) {
        hold_->start();  // a hold marks too
        return;  // no swipe while selecting: the row takes the tap
    }
    // The hold needs a bubble under the pointer, but the swipe may begin anywhere on the row.
    if (pressed_->kind != BubbleHitKind::none) hold_->start();
    const ConversationEntry& e = model_->entry(pressedRow_);
    swipeKey_ = e.key;
    swipe_ = std::make_unique<SwipeToReplyTracker>(e.own);
    swipe_->down(event->position());
}

void ConversationListView::mouseMoveEvent(QMouseEvent* event)
{
    if (voiceSeeking_ && (event->buttons() & Qt::LeftButton)) {
        // A drag along the waveform seeks wherever the pointer goes.
        if (const int row = pressedRowNow(); row >= 0) (void)seekVoice(row, event->position());
        return;
    }
    if (swipe_ && (event->buttons() & Qt::LeftButton)) {
        const SwipeToReplyTracker::Move move = swipe_->move(event->position());
        // Until the tracker calls it a drag, small movements leave the hold and the tap alive.
        // From then on neither may fire, or the menu would open in the middle of a swipe.
        if (swipe_->isDragging()) {
            hold_->stop();
            swipeOffset_ = move.offset;
            pressed_.reset();  // a drag is no tap
            viewport()->update();
        }
        return;
    }
    QPointF inRow;
    const int row = rowAt(event->position().toPoint(), &inRow);
    const BubbleHit hit = row >= 0 ? layoutOf(row).hitTest(inRow) : BubbleHit{};
    const BubbleHitKind kind = hit.kind;
    // A quote whose message is not known leads nowhere.
    const bool active = kind == BubbleHitKind::link || kind == BubbleHitKind::readMore ||
                        kind == BubbleHitKind::send || (kind == BubbleHitKind::quoted && !hit.target.isEmpty()) ||
                        kind == BubbleHitKind::reaction ||
                        kind == BubbleHitKind::voice ||
                        kind == BubbleHitKind::media || kind == BubbleHitKind::cancelTransfer ||
                        kind == BubbleHitKind::retryDownload || kind == BubbleHitKind::retrySend ||
                        kind == BubbleHitKind::saveDocument;
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ConversationListView::mouseReleaseEvent(QMouseEvent* event)
{
    hold_->stop();
    // Ends a seek before the tap code below, which would otherwise act on the voice region again.
    if (std::exchange(voiceSeeking_, false)) {
        pressed_.reset();
        return;
    }
    if (!selection_.isEmpty()) {
        const int row = rowAt(event->position().toPoint());
        // A row toggles only if press and release meet on the same entry. Burst rows are left out,
        // so newest() is the row's single message.
        if (pressed_ && row >= 0 && row == pressedRowNow() && !model_->entry(row).isBurst())
            emit selectionToggled(model_->entry(row).newest().id);
        pressed_.reset();
        return;
    }
    const bool replies = swipe_ && swipe_->isDragging() && swipe_->up();
    // Copied first, because finishSwipe clears swipeKey_ at once when the row has not moved.
    const QString swiped = swipeKey_;
    finishSwipe(false);
    if (replies) {
        emit replyRequested(swiped);
        return;
    }
    const int pressedNow = pressedRowNow();
    if (!pressed_ || pressedNow < 0) return;
    QPointF inRow;
    const int row = rowAt(event->position().toPoint(), &inRow);
    if (row != pressedNow) return;
    // Tested again at the release point: the kind must match the press, while target and message
    // id come from here.
    const BubbleHit hit = layoutOf(row).hitTest(inRow);
    if (hit.kind != pressed_->kind) return;
    switch (hit.kind) {
    case BubbleHitKind::link: emit linkActivated(hit.target); break;
    case BubbleHitKind::send: emit resendRequested(hit.messageId); break;
    case BubbleHitKind::reaction: emit reactionTapped(hit.messageId, hit.target); break;
    case BubbleHitKind::voice:
        if (options_.voice) options_.voice->act(hit.messageId, VoiceBubble::actionFromName(hit.target), 0);
        break;
    case BubbleHitKind::quoted:
        if (!hit.target.isEmpty()) emit quotedTapped(hit.target);
        break;
    case BubbleHitKind::readMore:
        if (options_.expanded.contains(hit.messageId)) options_.expanded.remove(hit.messageId);
        else options_.expanded.insert(hit.messageId);
        // Whether a message is expanded is no part of the key, revision and width that caches are
        // matched by. Both the height and the layout must go before normalize(), or the row would
        // keep its old size.
        heights_.remove(model_->entry(row).key);
        laid_.remove_if([&](const Laid& l) { return l.key == model_->entry(row).key; });
        normalize();
        viewport()->update();
        break;
    case BubbleHitKind::media:
    case BubbleHitKind::cancelTransfer:
    case BubbleHitKind::retryDownload:
    case BubbleHitKind::retrySend:
    case BubbleHitKind::saveDocument: emit mediaTapped(hit); break;
    default: break;
    }
    pressed_.reset();
}

// Drops the tracker at once, but a row still moved aside keeps swipeKey_ until its offset is back
// at zero.
void ConversationListView::finishSwipe(bool)
{
    swipe_.reset();
    if (swipeOffset_ <= 0) {
        swipeKey_.clear();
        return;
    }
    // Back to its place in 200 ms.
    if (!swipeReturn_) {
        swipeReturn_ = new QVariantAnimation(this);
        swipeReturn_->setDuration(200);
        swipeReturn_->setEasingCurve(QEasingCurve::OutCubic);
        connect(swipeReturn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            swipeOffset_ = v.toDouble();
            viewport()->update();
        });
        connect(swipeReturn_, &QVariantAnimation::finished, this, [this] {
            swipeOffset_ = 0;
            swipeKey_.clear();
            viewport()->update();
        });
    }
    // One animation serves each return and starts from the present offset: a row let go at 60 runs
    // from 60 to 0.
    swipeReturn_->stop();
    swipeReturn_->setStartValue(swipeOffset_);
    swipeReturn_->setEndValue(0.0);
    swipeReturn_->start();
}

// Seeks and returns true, or returns false so that the press goes on as a tap or hold. The
// waveform region is checked only to begin; once voiceSeeking_ is set, until the release, the
// pointer may leave it.
bool ConversationListView::seekVoice(int row, QPointF inRow)
{
    const VoiceBubble* voice = layoutOf(row).voice();
    if (!voice || !options_.voice) return false;
    if (!voiceSeeking_ && voice->actionAt(inRow) != VoiceAction::seek) return false;
    voiceSeeking_ = true;
    options_.voice->act(model_->entry(row).newest().id, VoiceAction::seek, voice->seekFraction(inRow.x()));
    return true;
}

}  // namespace orvo
