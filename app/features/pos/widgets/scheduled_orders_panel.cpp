/*
 * Slides a list of scheduled orders out from behind the cart sidebar and keeps its badge, buttons
 * and cards in step with two animations. The slide runs from 0 (hidden) to 1 (out) and the
 * widening from 0 (narrow) to 1 (wide); each step emits layoutChanged, and place() turns the
 * current values into geometry. New data enters through setInputs(), which has rebuildList() make
 * the cards again when the list's key changed. Card presses go back out through the callbacks in
 * inputs_. The open and widened flags stay true until the closing or narrowing animation has
 * ended.
 */
#include "app/features/pos/widgets/scheduled_orders_panel.h"

#include "app/features/pos/widgets/invoke_input.h"
#include "app/features/pos/widgets/scheduled_order_card.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Kept while the program runs, so a till page made again shows the panel as it was left.
bool gScheduledPanelRememberedOpen = false;
// Both flags are set as an opening or widening starts and cleared when the reverse animation ends,
// so a page made again in between comes back open or wide.
bool gScheduledPanelRememberedWidened = false;

// Holds until the first setInputs(), which sets the duration by the number of cards.
constexpr int kPanelFirstSlideMs = 700;
constexpr int kPanelWideningMs = 300;
constexpr int kPanelContentTop = 40;

// Starts fast and settles slowly: 0.5 gives 0.875. Progress outside 0..1 is limited first.
double easeOutCubic(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

QToolButton* panelButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(28, 28);
    // A stop of its own, so the panel is worked from the keyboard too; a
    // click leaves the keys where they were.
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoRaise(true);
    return b;
}

// Title row above the first card of a group. The text grows by up to 25 % with the widening, from
// 11 px to 14 px (13.75 rounded), and the icon stays 4 px larger than the text.
QWidget* groupHeader(ScheduledOrderGroup group, double widening, QWidget* parent)
{
    const ThemeData& theme = AppTheme::current();
    QString text;
    QColor color;
    // The future group keeps this icon; the other two replace it.
    char16_t icon = till_icon::event;
    switch (group) {
    case ScheduledOrderGroup::today:
        text = tillText("Today", "اليوم");
        color = theme.scheme.primary;
        icon = till_icon::today;
        break;
    case ScheduledOrderGroup::overdue:
        text = tillText("OVERDUE", "متأخر");
        color = appColors().error;
        icon = MaterialIcons::warning;
        break;
    case ScheduledOrderGroup::future:
        text = tillText("Later", "لاحقاً");
        color = theme.scheme.tertiary;
        break;
    }
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("scheduledGroupHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 8, 4, 2);
    row->setSpacing(6);
    const int size = static_cast<int>(std::lround(11 * (1 + 0.25 * widening)));
    auto* glyph = new QLabel(header);
    glyph->setPixmap(MaterialIcons::pixmap(icon, color, size + 4, header->devicePixelRatioF()));
    auto* label = new QLabel(text, header);
    label->setObjectName(QStringLiteral("scheduledGroupTitle"));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: 700; letter-spacing: 1px; }")
                             .arg(color.name())
                             .arg(size));
    row->addWidget(glyph);
    row->addWidget(label, 1);
    return header;
}

}  // namespace

// The badge is a child of the content area and not of the panel, so it can stay visible while the
// panel is hidden and lie over the sidebar's edge.
ScheduledOrdersPanel::ScheduledOrdersPanel(QWidget* content)
    : QWidget(content), open_(gScheduledPanelRememberedOpen), widened_(gScheduledPanelRememberedWidened)
{
    setObjectName(QStringLiteral("scheduledOrdersPanel"));
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(kPanelFirstSlideMs);
    // Equal start and end values give the animation a current value before it has ever run, so
    // slide() reads 1 at once for a panel remembered as open, with no opening movement. The
    // widening below is set up the same way.
    slide_->setStartValue(open_ ? 1.0 : 0.0);
    slide_->setEndValue(open_ ? 1.0 : 0.0);
    widen_ = new QVariantAnimation(this);
    widen_->setDuration(kPanelWideningMs);
    widen_->setStartValue(widened_ ? 1.0 : 0.0);
    widen_->setEndValue(widened_ ? 1.0 : 0.0);
    // Both animations only announce that something moved; the geometry is worked out in place().
    for (QVariantAnimation* animation : {slide_, widen_}) {
        connect(animation, &QVariantAnimation::valueChanged, this, [this] {
            emit layoutChanged();
            update();
        });
    }

    badge_ = new QPushButton(content);
    badge_->setObjectName(QStringLiteral("scheduledBadge"));
    badge_->setFixedSize(24, 24);
    badge_->setFocusPolicy(Qt::TabFocus);
    badge_->setAutoDefault(false);
    // The badge shows only a count: its tip (and what assistive tools read) says of what.
    badge_->setToolTip(tillText("Scheduled orders", "الطلبات المجدولة"));
    badge_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                         "font-size: 10px; font-weight: 700; padding: 0; }")
                              .arg(AppTheme::current().scheme.primary.name(),
                                   AppTheme::current().scheme.onPrimary.name()));
    // Hidden explicitly, so that showing the content area does not show it before place() has
    // decided.
    badge_->hide();
    connect(badge_, &QPushButton::clicked, this, &ScheduledOrdersPanel::toggle);

    // The buttons, the status label and the scroll area must exist before place() can be called,
    // as it uses them unchecked once the panel is shown.
    buildHeader();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("scheduledStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scheduledList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScheduledOrdersPanel::onScrolled);
    hide();
    // Makes a first list, so list_ is set from the start. shownKey_ is still empty here and
    // listKey() never returns an empty text, so the first setInputs() builds the list again.
    rebuildList();
}

ScheduledOrdersPanel::~ScheduledOrdersPanel()
{
    // The badge belongs to the content area and would otherwise stay behind with no panel to open.
    // When the content area has already deleted it, the QPointer is null.
    if (badge_) badge_->deleteLater();
}

void ScheduledOrdersPanel::resetRememberedForTesting()
{
    gScheduledPanelRememberedOpen = false;
    gScheduledPanelRememberedWidened = false;
}

QString ScheduledOrdersPanel::badgeText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void ScheduledOrdersPanel::buildHeader()
{
    close_ = panelButton("scheduledClose", this);
    close_->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().colors.textSecondary, 18));
    close_->setToolTip(tillText("Close", "إغلاق"));
    connect(close_, &QToolButton::clicked, this, &ScheduledOrdersPanel::closePanel);
    widenButton_ = panelButton("scheduledWiden", this);
    connect(widenButton_, &QToolButton::clicked, this, &ScheduledOrdersPanel::toggleWidened);
}

// Plain progress, not eased: the thresholds in place() compare against this value, while positions
// put it through easeOutCubic first.
double ScheduledOrdersPanel::slide() const
{
    return slide_->currentValue().toDouble();
}

double ScheduledOrdersPanel::widening() const
{
    return easeOutCubic(widen_->currentValue().toDouble());
}

int ScheduledOrdersPanel::slideDuration() const
{
    return slide_->duration();
}

// From 280 to 420 px. Halfway through the widening the eased value is 0.875, giving 402.5, rounded
// to 403.
int ScheduledOrdersPanel::currentWidth() const
{
    return static_cast<int>(std::lround(kNarrowWidth + kWidening * widening()));
}

// Uses the same easing and width as place(), so the product pane moves along with the panel's
// outer edge. At a slide of 0.5 a narrow panel gives 0.875 * 280 = 245. Without the wide layout
// there is no panel to make room for.
int ScheduledOrdersPanel::paneOffset() const
{
    if (!wide_) return 0;
    return static_cast<int>(std::lround(easeOutCubic(slide()) * currentWidth()));
}

// The entries go in list order with their group, so an order that moves from later to today
// changes the key even if nothing else about it did.
QString ScheduledOrdersPanel::listKey(const ScheduledPanelInputs& in)
{
    QStringList parts{in.isLoading ? QStringLiteral("loading") : QStringLiteral("loaded"),
                      QString::number(in.showTaxes), QString::number(in.taxPercentage)};
    for (const ScheduledOrderEntry& entry : in.orders.ordersWithGroupInfo()) {
        parts << entry.order.id << QString::number(entry.order.dateTime.toMSecsSinceEpoch())
              << QString::number(entry.order.total) << QString::number(static_cast<int>(entry.group));
    }
    return parts.join(QLatin1Char('|'));
}

void ScheduledOrdersPanel::setInputs(ScheduledPanelInputs inputs)
{
    inputs_ = std::move(inputs);
    // A longer list slides more slowly: none or one order gives 550 ms, three give 650 and ten
    // give 1000. Cards not yet loaded by scrolling do not count. A running slide keeps its
    // duration, as a change midway would make it jump.
    const int n = std::clamp(inputs_.orders.totalCount(), 1, visibleCount_);
    if (slide_->state() != QAbstractAnimation::Running) slide_->setDuration(500 + 50 * n);
    // The till hands its state in after every cart change: the cards are made again only when they differ.
    const QString key = listKey(inputs_);
    if (key != shownKey_) {
        shownKey_ = key;
        rebuildList();
    }
    // Runs even when the cards are unchanged, with the last known sidebar, to bring the badge's
    // count and visibility up to date.
    place(sidebar_, rtl_, wide_);
}

// Opening asks the till for fresh orders and goes back to the first ten cards. Closing this way
// leaves the widening as it is, unlike closePanel(). open_ stays true until the closing slide
// ends, so a call during that time closes again.
void ScheduledOrdersPanel::toggle()
{
    if (!open_) {
        invokeInput(inputs_.onLoad);
        open_ = true;
        visibleCount_ = kFirstCards;
        gScheduledPanelRememberedOpen = true;
        rebuildList();
        runSlide(true);
    } else {
        runSlide(false);
    }
}

// Closes and also returns the panel to its narrow width, but only after it is out of sight, so the
// cards do not shrink while sliding.
void ScheduledOrdersPanel::closePanel()
{
    if (!open_) return;
    runSlide(false);
    QPointer<ScheduledOrdersPanel> self(this);
    // Connected after runSlide(), which drops earlier finished handlers. It therefore runs after
    // the handler made there, which has already set open_ to false; the check on open_ relies on
    // that order.
    connect(slide_, &QVariantAnimation::finished, this, [self] {
        if (!self || self->open_) return;
        self->widened_ = false;
        gScheduledPanelRememberedWidened = false;
        self->widen_->stop();
        // Zero at both ends and time 0 make widening() read 0 without running the animation.
        self->widen_->setStartValue(0.0);
        self->widen_->setEndValue(0.0);
        self->widen_->setCurrentTime(0);
        self->rebuildList();
        emit self->layoutChanged();
    }, Qt::SingleShotConnection);
}

// Starts from where the slide stands now, so turning round midway does not jump.
void ScheduledOrdersPanel::runSlide(bool forward)
{
    const double from = slide();
    slide_->stop();
    // A close still waiting for its end no longer applies.
    disconnect(slide_, &QVariantAnimation::finished, this, nullptr);
    slide_->setStartValue(from);
    slide_->setEndValue(forward ? 1.0 : 0.0);
    // The keys follow what the cashier pressed: the badge hides as the panel
    // opens and the panel's buttons as it closes.
    QWidget* focus = QApplication::focusWidget();
    // Noted before the slide starts, because a widget loses the keys when it is hidden.
    const bool keysOnBadge = focus && focus == badge_;
    const bool keysInPanel = focus && isAncestorOf(focus);
    if (forward) {
        if (keysOnBadge) {
            connect(slide_, &QVariantAnimation::finished, this, [this] {
                if (close_->isVisible()) close_->setFocus(Qt::TabFocusReason);
            }, Qt::SingleShotConnection);
        }
    } else {
        connect(slide_, &QVariantAnimation::finished, this, [this, keys = keysOnBadge || keysInPanel] {
            // open_ has to be false before place() runs, or the panel would count as shown even
            // with the slide at 0.
            open_ = false;
            gScheduledPanelRememberedOpen = false;
            place(sidebar_, rtl_, wide_);
            if (keys && badge_ && badge_->isVisible()) badge_->setFocus(Qt::TabFocusReason);
        }, Qt::SingleShotConnection);
    }
    slide_->start();
    place(sidebar_, rtl_, wide_);
}

void ScheduledOrdersPanel::toggleWidened()
{
    runWidening(!widened_);
}

// The width follows each step, but the cards take their text size from widening() only when they
// are made, so the list is rebuilt once at the end. Widening sets the flag at the start; narrowing
// clears it when done.
void ScheduledOrdersPanel::runWidening(bool forward)
{
    const double from = widen_->currentValue().toDouble();
    widen_->stop();
    disconnect(widen_, &QVariantAnimation::finished, this, nullptr);
    connect(widen_, &QVariantAnimation::finished, this, [this] { rebuildList(); });
    widen_->setStartValue(from);
    widen_->setEndValue(forward ? 1.0 : 0.0);
    if (forward) {
        widened_ = true;
        gScheduledPanelRememberedWidened = true;
    } else {
        connect(widen_, &QVariantAnimation::finished, this, [this] {
            widened_ = false;
            gScheduledPanelRememberedWidened = false;
        }, Qt::SingleShotConnection);
    }
    widen_->start();
}

// Moving a running animation to its full duration ends it in the regular way, so its finished
// handlers still run and the flags come out as after a full slide.
void ScheduledOrdersPanel::finishAnimations()
{
    for (QVariantAnimation* animation : {slide_, widen_}) {
        if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
    }
}

void ScheduledOrdersPanel::place(const QRect& sidebar, bool rtl, bool wide)
{
    // Kept so that setInputs() and runSlide() can place everything again without asking the
    // content area.
    sidebar_ = sidebar;
    rtl_ = rtl;
    wide_ = wide;
    const int count = inputs_.orders.totalCount();
    if (badge_) {
        badge_->setText(badgeText(count));
        // The sidebar's edge towards the products. QRect::right() is the last column inside the
        // rectangle, hence the + 1.
        const int inner = rtl ? sidebar.left() : sidebar.right() + 1;
        // Half of the badge's 24 px, so it sits centred on the edge in both directions.
        badge_->move(rtl ? inner - 12 : inner - 12, 12);
        // The badge goes once the slide passes 0.3 and the panel's buttons come at 0.5, so the two
        // are never shown together.
        badge_->setVisible(wide && count > 0 && slide() <= 0.3);
        badge_->raise();
    }
    const bool shown = wide && (open_ || slide() > 0.0) && sidebar.isValid();
    setVisible(shown);
    if (!shown) return;
    const int width = currentWidth();
    const double s = easeOutCubic(slide());
    const int inner = rtl ? sidebar.left() : sidebar.right() + 1;
    // At s = 0 the panel lies behind the sidebar and at s = 1 it just touches the inner edge. With
    // the edge at 300 and a width of 280, x runs from 20 to 300 left to right, and from 300 to 20
    // right to left.
    const int x = rtl ? inner - static_cast<int>(std::lround(s * width))
                      : inner - width + static_cast<int>(std::lround(s * width));
    setGeometry(x, 0, width, sidebar.height());
    // Below its siblings, so the sidebar covers the part that has not slid out.
    lower();
    const bool buttons = slide() >= 0.5;
    close_->setVisible(buttons);
    widenButton_->setVisible(buttons);
    const bool arrowsOut = !widened_;
    widenButton_->setToolTip(arrowsOut ? tillText("Wider cards", "بطاقات أعرض") : tillText("Narrower cards", "بطاقات أضيق"));
    // The arrow points the way the outer edge will move: right for a narrow panel left to right,
    // and the other way when either the direction or the state is reversed.
    widenButton_->setIcon(MaterialIcons::icon(arrowsOut != rtl ? till_icon::chevronRight : till_icon::chevronLeft,
                                              AppTheme::current().colors.textSecondary, 18));
    // The buttons stand at the sidebar-side edge.
    const int sideEdge = rtl ? width - 8 - 28 : 8;
    close_->move(sideEdge, 8);
    widenButton_->move(rtl ? sideEdge - 32 : sideEdge + 32, 8);
    // 8 px margins, below the buttons, which end at 36. A sidebar 600 px high leaves 552 for the
    // list.
    const QRect body(8, kPanelContentTop, width - 16, sidebar.height() - kPanelContentTop - 8);
    scroll_->setGeometry(body);
    status_->setGeometry(body);
}

// Makes all cards anew from inputs_, expandedIds_ and the current widening, then restores the
// scroll position and the keys. It deletes the cards shown before, so code running inside a card
// must queue the call, as onToggle does.
void ScheduledOrdersPanel::rebuildList()
{
    const bool loading = inputs_.isLoading;
    const int total = inputs_.orders.totalCount();
    status_->setVisible(loading || total == 0);
    scroll_->setVisible(!loading && total > 0);
    if (loading) {
        status_->setText(tillText("Loading scheduled orders...", "جاري تحميل الطلبات المجدولة..."));
    } else if (total == 0) {
        status_->setText(tillText("No scheduled orders", "لا توجد طلبات مجدولة"));
    }
    const int keep = scroll_->verticalScrollBar()->value();
    // A card (or one of its buttons) with the keys gets them back on its new card.
    QString focusedOrder;
    // Stays empty when the card itself has the keys. Otherwise it is the object name of the part,
    // by which the matching one is found on the new card.
    QString focusedPart;
    if (QWidget* focus = QApplication::focusWidget(); focus && list_ && list_->isAncestorOf(focus)) {
        for (QWidget* w = focus; w && w != list_; w = w->parentWidget()) {
            if (qobject_cast<ScheduledOrderCard*>(w)) {
                focusedOrder = w->property("orderId").toString();
                if (w != focus) focusedPart = focus->objectName();
                break;
            }
        }
    }
    // Has no parent until setWidget() below takes it over; the old list stays alive in the scroll
    // area up to then.
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("scheduledCards"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    ScheduledOrderCardLook look;
    look.widening = widening();
    look.showTaxes = inputs_.showTaxes;
    look.taxPercentage = inputs_.taxPercentage;
    look.taxIncluded = inputs_.taxIncluded;
    const std::vector<ScheduledOrderEntry> entries = inputs_.orders.ordersWithGroupInfo();
    const int shown = std::min(static_cast<int>(entries.size()), visibleCount_);
    // The card callbacks hold this guard and their own copies of the id and order, since the
    // entries are gone when they are called.
    QPointer<ScheduledOrdersPanel> self(this);
    for (int i = 0; i < shown; ++i) {
        const ScheduledOrderEntry& entry = entries[static_cast<size_t>(i)];
        if (entry.isFirstInGroup) listColumn_->addWidget(groupHeader(entry.group, look.widening, list_));
        look.expanded = expandedIds_.contains(entry.order.id);
        auto* card = new ScheduledOrderCard(entry, look, list_);
        const QString id = entry.order.id;
        const OrderEvent order = entry.order;
        card->onToggle = [self, id] {
            if (!self) return;
            // remove() returns false when the id was not there, and then it is added: one line
            // both folds and unfolds. Kept by id, the state survives a rebuild.
            if (!self->expandedIds_.remove(id)) self->expandedIds_.insert(id);
            // Queued, because the rebuild deletes the very card whose callback is still running.
            QMetaObject::invokeMethod(self, [self] { if (self) self->rebuildList(); }, Qt::QueuedConnection);
        };
        card->onComplete = [self, order] {
            if (self) invokeInput(self->inputs_.onComplete, order);
        };
        card->onCancel = [self, order] {
            if (self) invokeInput(self->inputs_.onCancel, order);
        };
        listColumn_->addWidget(card);
    }
    listColumn_->addStretch(1);
    scroll_->setWidget(list_);  // the previous list goes with it
    // The scroll bar limits the value itself if the new list is shorter.
    scroll_->verticalScrollBar()->setValue(keep);
    if (!focusedOrder.isEmpty()) {
        for (auto* card : list_->findChildren<ScheduledOrderCard*>()) {
            if (card->property("orderId").toString() != focusedOrder) continue;
            // A part that has no name or is not on the new card leaves the keys to the card
            // itself.
            QWidget* part = focusedPart.isEmpty() ? nullptr : card->findChild<QWidget*>(focusedPart);
            (part ? part : card)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Adds five cards when the view comes within 100 px of the end: of 23 orders, 10 are shown first,
// then 15, 20 and 23. The rebuild is queued so the list is not replaced while the scroll bar is
// still reporting its move.
void ScheduledOrdersPanel::onScrolled()
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int total = inputs_.orders.totalCount();
    if (bar->maximum() - bar->value() > 100 || visibleCount_ >= total) return;
    visibleCount_ = std::min(total, visibleCount_ + kMoreCards);
    QMetaObject::invokeMethod(this, [self = QPointer<ScheduledOrdersPanel>(this)] {
        if (self) self->rebuildList();
    }, Qt::QueuedConnection);
}

void ScheduledOrdersPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ThemeData& theme = AppTheme::current();
    painter.fillRect(rect(), theme.colors.surfaceContainer);
    painter.setPen(theme.colors.border);
    // The border is drawn on the side away from the sidebar, which is the left one when the layout
    // runs right to left.
    const int outer = rtl_ ? 0 : width() - 1;
    painter.drawLine(outer, 0, outer, height());
}

}  // namespace orvo

#include "moc_scheduled_orders_panel.cpp"
