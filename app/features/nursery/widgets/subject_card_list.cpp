#include "app/features/nursery/widgets/subject_card_list.h"
#include "app/theme/readable_tone.h"

#include "app/features/nursery/widgets/event_attendance_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Deletes `widgets` a few per turn of the event loop, then `last`; any
// deleted meanwhile with their owner are skipped.
void deleteInSteps(QList<QPointer<QWidget>> widgets, QPointer<QWidget> last)
{
    for (int i = 0; i < SubjectCardList::kWidgetsPerTurn * 2 && !widgets.isEmpty(); ++i) delete widgets.takeLast().data();
    if (widgets.isEmpty()) {
        delete last.data();
        return;
    }
    QTimer::singleShot(0, [widgets = std::move(widgets), last] { deleteInSteps(widgets, last); });
}

}  // namespace

SubjectCardList::SubjectCardList(std::vector<Section> sections, Wire wire, QWidget* parent)
    : QScrollArea(parent), sections_(std::move(sections)), wire_(std::move(wire))
{
    setObjectName(QStringLiteral("subjectList"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    inner_ = new QWidget(this);
    list_ = new QVBoxLayout(inner_);
    list_->addStretch();
    setWidget(inner_);
    for (int s = 0; s < int(sections_.size()); ++s) {
        if (sections_[std::size_t(s)].cards.empty()) continue;
        items_.push_back({s, -1});
        for (int c = 0; c < int(sections_[std::size_t(s)].cards.size()); ++c)
            items_.push_back({s, c, sections_[std::size_t(s)].cards[std::size_t(c)].subject.id});
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The user's own scroll wins over an offset still being reached.
        if (!keeping_) keptOffset_ = -1;
        buildAheadIfNear();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        applyKeptOffset();
        buildAheadIfNear();
    });
    buildSome(kFirstWidgets);
}

void SubjectCardList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    buildAheadIfNear();
}

QWidget* SubjectCardList::build(const Item& item)
{
    Section& section = sections_[std::size_t(item.section)];
    if (item.card < 0) {
        auto* chip = new QLabel(QStringLiteral("%1 (%2)").arg(section.title).arg(section.cards.size()), inner_);
        chip->setObjectName(QLatin1String(section.name));
        // The tint laid over the card surface once, opaque: a translucent one
        // would darken on the page's grey and the measured shade would no longer read.
        const QColor surface = toneOver(QColor(tintOf(section.color, 26)), palette().color(QPalette::Base));
        chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 4px 8px; font-weight: bold;")
                                .arg(readableTone(section.color, surface).name(), surface.name()));
        return chip;
    }
    auto* card = new SubjectAttendanceCard(std::move(section.cards[std::size_t(item.card)]), inner_);
    if (wire_) wire_(card);
    for (QToolButton* button : card->findChildren<QToolButton*>()) button->installEventFilter(this);
    return card;
}

bool SubjectCardList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QScrollArea::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool up = key->key() == Qt::Key_Up, down = key->key() == Qt::Key_Down;
    if ((!up && !down) || (key->modifiers() & ~Qt::KeypadModifier)) return QScrollArea::eventFilter(watched, event);
    moveKeys(static_cast<QWidget*>(watched), up ? -1 : 1);
    return true;  // at either end the keys stay put, never wander along the card's own row
}

bool SubjectCardList::moveKeys(QWidget* button, int step)
{
    QWidget* w = button;
    while (w && !qobject_cast<SubjectAttendanceCard*>(w)) w = w->parentWidget();
    const auto* card = static_cast<SubjectAttendanceCard*>(w);
    if (!card) return false;
    const qint64 id = card->subject().id;
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [id](const Item& item) { return item.card >= 0 && item.subjectId == id; });
    if (found == items_.end()) return false;
    // The next card that way, over the section chips.
    const auto count = std::ptrdiff_t(items_.size());
    std::ptrdiff_t at = found - items_.begin();
    do at += step;
    while (at >= 0 && at < count && items_[std::size_t(at)].card < 0);
    if (at < 0 || at >= count) return false;
    SubjectAttendanceCard* target = cardOf(items_[std::size_t(at)].subjectId);
    if (!target) return false;
    // The same action where the card offers it, else its first that can be pressed.
    QToolButton* to = target->button(button->objectName());
    if (!to || !to->isEnabled()) {
        to = nullptr;
        for (QToolButton* b : target->findChildren<QToolButton*>())
            if (b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
                to = b;
                break;
            }
    }
    if (!to) return false;
    to->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(target, 0, 0);
    return true;
}

void SubjectCardList::buildSome(int count)
{
    for (int built = 0; built < count && next_ < items_.size(); ++built) {
        const Item item = items_[next_++];
        // Before the closing stretch; a chip keeps to the leading side.
        list_->insertWidget(list_->count() - 1, build(item), 0, item.card < 0 ? Qt::AlignLeading : Qt::Alignment());
    }
}

void SubjectCardList::keepOffset(int offset)
{
    if (offset <= 0) return;
    // Enough cards to fill the view from there.
    while (next_ < items_.size() && inner_->sizeHint().height() < offset + viewport()->height() + kBuildAheadPx)
        buildSome(kWidgetsPerTurn);
    keptOffset_ = offset;
    applyKeptOffset();
}

SubjectAttendanceCard* SubjectCardList::cardOf(qint64 subjectId)
{
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [subjectId](const Item& item) { return item.card >= 0 && item.subjectId == subjectId; });
    if (at == items_.end()) return nullptr;
    const auto index = std::size_t(at - items_.begin());
    if (index >= next_) buildSome(int(index - next_ + 1));
    for (auto* card : inner_->findChildren<SubjectAttendanceCard*>(Qt::FindDirectChildrenOnly))
        if (card->subject().id == subjectId) return card;
    return nullptr;
}

void SubjectCardList::applyKeptOffset()
{
    if (keptOffset_ < 0) return;
    // The range grows as the layout takes the new cards in: each step moves
    // on towards the offset, which a shorter list never reaches.
    const int wanted = keptOffset_;
    keeping_ = true;
    verticalScrollBar()->setValue(wanted);
    keeping_ = false;
    if (verticalScrollBar()->value() == wanted) keptOffset_ = -1;
}

void SubjectCardList::buildAheadIfNear()
{
    if (queued_ || next_ >= items_.size()) return;
    const QScrollBar* bar = verticalScrollBar();
    // The content's end, as laid out so far, against the view's bottom.
    const int end = inner_->sizeHint().height() - bar->value();
    if (end > viewport()->height() + kBuildAheadPx) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        buildSome(kWidgetsPerTurn);
        buildAheadIfNear();
    });
}

void SubjectCardList::retire(QWidget* holder)
{
    items_.clear();
    next_ = 0;
    queued_ = false;
    hide();
    setParent(holder);
    QList<QPointer<QWidget>> parts;
    for (QWidget* child : inner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) parts << child;
    deleteInSteps(std::move(parts), this);
}

}  // namespace orvo
