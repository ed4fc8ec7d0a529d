#include "app/features/pos/widgets/cart_sidebar.h"

#include "app/widgets/accessible_names.h"
#include "app/widgets/tab_place.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/till_text.h"

#include "app/features/pos/widgets/cart_line_editor.h"
#include "app/features/pos/widgets/cart_line_note_dialog.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/cart_row_warm_up.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/cart_sidebar_order_button.h"
#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/cart_totals_view.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/l10n/app_localizations.h"
#include "app/services/money/pos_display_settings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace orvo {

namespace {

// The line list is a plain column; its widgets are dropped once the current event is over,
// because a row or the editor may be what asked for the redraw.
void retire(QWidget* w)
{
    w->hide();
    w->deleteLater();
}

// The same line of the cart, though a new object: a pull's fresh copy of its
// product replaces the line (same product, same options), and its row stays.
bool sameLine(const CartLine& a, const CartLine& b)
{
    return a && b && a->product.id == b->product.id && a->selectedAttributes == b->selectedAttributes;
}

// The line row holding the keyboard focus (itself or a control of its own).
CartLineRow* rowHolding(const std::vector<CartLineRow*>& rows, const QWidget* focus)
{
    for (CartLineRow* row : rows)
        if (focus && (row == focus || row->isAncestorOf(focus))) return row;
    return nullptr;
}

}  // namespace

CartSidebar::CartSidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartSidebar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    buildHeader(column);
    buildList(column);
    buildBottom(column);
    refreshHeader();
    refreshLines();
    refreshBottom();
    // The header's glyphs and the customer's avatar are drawn in the theme's primary.
    ThemeChange::whenApplied(this, [this] { refreshHeader(); });
    CartLineRowLook look;
    look.slim = PosDisplaySettings::slimCartStyle;
    look.arabic = arabic();
    look.money = MoneySettings::current();
    CartRowWarmUp::schedule(this, look);
}

CartSidebar::~CartSidebar() = default;

bool CartSidebar::arabic() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("ar");
}

bool CartSidebar::scheduleActive() const
{
    return CartSidebarRules::isScheduleActive(localScheduledTime_, QDateTime::currentDateTime());
}

void CartSidebar::buildList(QVBoxLayout* column)
{
    column->addSpacing(6);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("cartLines"));
    // A stop of its own while no line is in it (Tab scrolls it): named so.
    scroll_->setAccessibleName(tillText("Cart", "السلة"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines stand on the page's own colour, which an order type tints.
    scroll_->viewport()->setAutoFillBackground(false);
    listBox_ = new QWidget(scroll_);
    listBox_->setObjectName(QStringLiteral("cartLinesBox"));
    AccessibleNames::setRole(listBox_, QAccessible::List);
    listBox_->setAccessibleName(tillText("Cart lines", "أسطر السلة"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(3);
    listLayout_->addStretch(1);
    scroll_->setWidget(listBox_);
    listBox_->setAutoFillBackground(false);  // setWidget turned it on
    column->addWidget(scroll_, 1);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("cartEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
}

void CartSidebar::buildBottom(QVBoxLayout* column)
{
    column->addSpacing(12);
    totals_ = new CartTotalsView(this);
    column->addWidget(totals_);
    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    actions_ = new CartOrderActions(this);
    row->addWidget(actions_);
    orderButton_ = new CartSidebarOrderButton(this);
    orderButton_->onPlace = [this] { placeOrder(); };
    orderButton_->onQuick = [this] { quickOrder(); };
    row->addWidget(orderButton_, 1);
    column->addLayout(row);
}

void CartSidebar::setInputs(CartSidebarInputs inputs)
{
    const bool grew = inputs.cart.size() > lastLineCount_;
    if (inputs.scheduledTime != inputs_.scheduledTime || !isVisible()) localScheduledTime_ = inputs.scheduledTime;
    inputs_ = std::move(inputs);
    lastLineCount_ = inputs_.cart.size();
    refreshHeader();
    refreshLines();
    refreshBottom();
    if (grew) {
        // A new line shows at once: the list scrolls to its end once laid out.
        QTimer::singleShot(0, this, [guard = QPointer<QScrollArea>(scroll_)] {
            if (guard) guard->verticalScrollBar()->setValue(guard->verticalScrollBar()->maximum());
        });
    }
}

std::vector<CartLineRow*> CartSidebar::lineRows() const
{
    return rows_;
}

void CartSidebar::refreshLines()
{
    const FocusSpot focus = focusSpot(rows_);
    const bool ar = arabic();
    empty_->setText(ar ? QString::fromUtf8("السلة فارغة") : QStringLiteral("Cart is empty"));
    const bool hasLines = !inputs_.cart.empty();
    empty_->setVisible(!hasLines);
    scroll_->setVisible(hasLines);

    // Rows are kept by line identity, so a hundred lines are not rebuilt for one change.
    std::vector<CartLineRow*> pool = std::move(rows_);
    rows_.clear();
    for (auto* row : pool) listLayout_->removeWidget(row);
    // A line replaced by its fresh copy keeps its row (and the keys on it),
    // unless that row is still the row of its own line.
    const auto reusedAsIs = [this](const CartLine& line) {
        return std::find(inputs_.cart.begin(), inputs_.cart.end(), line) != inputs_.cart.end();
    };
    for (auto* card : removedCards_) retire(card);
    removedCards_.clear();
    const MoneySettings money = MoneySettings::current();
    const bool editingDocument = inputs_.editingInvoiceId.has_value() || !inputs_.originalItems.empty();
    int index = 0;
    for (const CartLine& line : inputs_.cart) {
        auto found = std::find_if(pool.begin(), pool.end(), [&](CartLineRow* r) { return r && r->line() == line; });
        if (found == pool.end())
            found = std::find_if(pool.begin(), pool.end(), [&](CartLineRow* r) {
                return r && sameLine(r->line(), line) && !reusedAsIs(r->line());
            });
        CartLineRow* row = nullptr;
        if (found != pool.end()) {
            row = *found;
            *found = nullptr;
        } else {
            row = new CartLineRow(listBox_);
        }
        CartLineRowLook look;
        look.orderType = inputs_.orderType;
        look.editState = CartSidebarRules::editState(*line, inputs_.originalItems);
        look.editingDocument = editingDocument;
        look.expanded = expanded_ == line;
        look.slim = PosDisplaySettings::slimCartStyle;
        look.arabic = ar;
        look.money = money;
        CartLineRowActions act;
        QPointer<CartSidebar> self(this);
        act.onToggle = [self, line] {
            if (self) self->toggleLine(line);
        };
        act.onNote = [self, line] {
            if (self) self->openNoteDialog(line);
        };
        act.onPlus = [self, line] {
            // A line at the most units the server counts takes no more.
            if (self && line->quantity < std::numeric_limits<int>::max())
                invokeInput(self->inputs_.onChangeItemQuantity, line, line->quantity + 1);
        };
        act.onMinus = [self, line] {
            if (!self) return;
            if (line->quantity < 2) {
                invokeInput(self->inputs_.onRemoveFromCart, line);
            } else {
                invokeInput(self->inputs_.onChangeItemQuantity, line, line->quantity - 1);
            }
        };
        act.onRemove = [self, line] {
            if (!self) return;
            if (self->expanded_ == line) self->expanded_.reset();
            invokeInput(self->inputs_.onRemoveItemCompletely, line);
        };
        act.onClearDiscount = [self, line] {
            if (self) invokeInput(self->inputs_.onChangeItemDiscount, line, 0.0);
        };
        row->setLine(line, look, std::move(act));
        listLayout_->insertWidget(index++, row);
        row->show();
        rows_.push_back(row);
    }
    if (hasLines) {
        for (const QString& id : CartSidebarRules::deletedProductIds(inputs_.cart, inputs_.originalItems)) {
            auto* card = new CartRemovedLineCard(inputs_.originalItems.at(id), ar, listBox_);
            listLayout_->insertWidget(index++, card);
            removedCards_.push_back(card);
        }
    }
    refreshEditor();
    // New lines join the Tab chain at its end, past the bar below the cart:
    // back in the list's place, each line's + and - where it reads.
    keepTabPlace(listBox_);
    keepFocus(focus);
    for (auto* row : pool) {
        if (row) retire(row);
    }
}

CartSidebar::FocusSpot CartSidebar::focusSpot(const std::vector<CartLineRow*>& rows) const
{
    FocusSpot spot;
    // The window's own: the keys come back to it when it is active again.
    QWidget* focus = window()->focusWidget();
    if (!focus || !listBox_->isAncestorOf(focus)) return spot;
    spot.held = true;
    spot.widget = focus;
    spot.name = focus->objectName();
    if (CartLineRow* row = rowHolding(rows, focus)) {
        spot.line = row->line();
    } else if (editor_ && (editor_ == focus || editor_->isAncestorOf(focus))) {
        spot.line = expanded_;  // the editor closing hands the keys to its line
        spot.inEditor = true;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && rows[i]->line() == spot.line) spot.index = static_cast<int>(i);
    return spot;
}

void CartSidebar::keepFocus(const FocusSpot& spot)
{
    if (!spot.held) return;
    // Still on a control of the list that stays: nothing was lost.
    const auto stays = [this](QWidget* w) {
        return w && w->isVisibleTo(this) && (rowHolding(rows_, w) || (editor_ && (editor_ == w || editor_->isAncestorOf(w))));
    };
    if (stays(spot.widget)) return;
    // An editor opened from outside the cart (a key on the grid) hands the keys back there.
    if (QWidget* opener = editorOpener_; spot.inEditor && !editor_ && opener && opener->isVisible() && opener->isEnabled()) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The same line's row, else the row now in its place, else the customer
    // field; on that row the same control of its own where it shows.
    const auto on = [&spot](CartLineRow* row) -> QWidget* {
        QWidget* part = spot.name.isEmpty() ? nullptr : row->findChild<QWidget*>(spot.name);
        return part && part->isVisibleTo(row) ? part : row;
    };
    QWidget* target = nullptr;
    for (CartLineRow* row : rows_)
        if (!target && sameLine(row->line(), spot.line)) target = on(row);
    if (!target && !rows_.empty()) target = on(rows_[std::min<std::size_t>(std::max(spot.index, 0), rows_.size() - 1)]);
    if (!target) target = customer_;
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void CartSidebar::refreshEditor()
{
    const auto at = std::find_if(rows_.begin(), rows_.end(), [&](CartLineRow* r) { return expanded_ && r->line() == expanded_; });
    const bool show = at != rows_.end();
    if (editor_ && (!show || editor_->line() != expanded_)) {
        retire(editor_);
        editor_ = nullptr;
    }
    if (!show) return;
    CartLineEditorInputs in;
    in.context.orderType = inputs_.orderType;
    in.context.orderDiscountPercent = inputs_.orderDiscountPercent;
    in.context.onChangeItemQuantity = inputs_.onChangeItemQuantity;
    in.context.onChangeItemPrice = inputs_.onChangeItemPrice;
    in.context.onChangeItemDiscount = inputs_.onChangeItemDiscount;
    in.context.money = MoneySettings::current();
    in.cart = inputs_.cart;
    in.onSaveProductCost = inputs_.onSaveProductCost;
    QPointer<CartSidebar> self(this);
    const CartLine line = expanded_;
    in.onEditNote = [self, line] {
        if (self) self->openNoteDialog(line);
    };
    in.compact = CartLineRow::isCompact(listBox_->width());
    in.cornerRadius = in.compact ? 12 : 16;
    if (!editor_) {
        QWidget* before = window()->focusWidget();
        editorOpener_ = before && !listBox_->isAncestorOf(before) && before != window() ? before : nullptr;
        editor_ = new CartLineEditor(expanded_, std::move(in), listBox_);
        editor_->show();
        editor_->setFocus(Qt::OtherFocusReason);
    } else {
        editor_->setInputs(std::move(in));
    }
    listLayout_->removeWidget(editor_);
    // Directly under its line; the list's gap is not wanted between them.
    listLayout_->insertWidget(static_cast<int>(at - rows_.begin()) + 1, editor_);
}

void CartSidebar::toggleLine(const CartLine& line)
{
    expanded_ = expanded_ == line ? nullptr : line;
    refreshLines();
}

bool CartSidebar::isLineEditorOpen() const
{
    return editor_ != nullptr;
}

void CartSidebar::refreshBottom()
{
    const MoneySettings money = MoneySettings::current();
    const CartSidebarFigures figures =
        CartSidebarFigures::of(inputs_.cart, inputs_.orderType, inputs_.orderDiscountPercent, money);
    const CartTotalsText text = CartTotalsText::of(figures, money, arabic());

    CartOrderActionsInputs act;
    act.orderDiscountPercent = inputs_.orderDiscountPercent;
    act.onOrderDiscountChanged = inputs_.onOrderDiscountChanged;
    act.scheduledTime = localScheduledTime_;
    act.hasCustomer = inputs_.customer.has_value();
    QPointer<CartSidebar> self(this);
    act.onScheduledTimeChanged = [self](std::optional<QDateTime> time) {
        if (!self) return;
        // The panel's own copy counts at once, before the tab hands it back.
        self->localScheduledTime_ = time;
        invokeInput(self->inputs_.onScheduledTimeChanged, time);
        self->refreshHeader();
        self->refreshBottom();
    };
    act.orderNote = inputs_.orderNote;
    act.onOrderNoteChanged = [self](std::optional<QString> note) {
        if (self) invokeInput(self->inputs_.onOrderNoteChanged, note.value_or(QString()));
    };
    act.cart = inputs_.cart;
    act.total = inputs_.total;
    act.onChangeItemDiscount = [self](const CartLine& line, double percent) {
        if (self) invokeInput(self->inputs_.onChangeItemDiscount, line, percent);
    };

    // Room for the totals inside the button: the action buttons take 52 px
    // each, the menu trigger 52 more while not all three are shown.
    const int active = (inputs_.orderDiscountPercent && *inputs_.orderDiscountPercent > 0 ? 1 : 0)
                       + (scheduleActive() ? 1 : 0) + (inputs_.orderNote && !inputs_.orderNote->isEmpty() ? 1 : 0);
    const int bottomWidth = width() - 24;
    const int roomLeft = bottomWidth - 52 * active - (active < 3 ? 52 : 0);
    const int needed = text.hasSecondLine() ? 210 : 160;
    narrowRow_ = roomLeft < needed;
    act.compact = narrowRow_;
    actions_->setInputs(std::move(act));

    totals_->setVisible(narrowRow_);
    totals_->setFigures(text);
    const bool enabled = CartSidebarRules::canPlaceOrder(inputs_.cart, inputs_.orderType, inputs_.customer.has_value(),
                                                         localScheduledTime_, QDateTime::currentDateTime());
    orderButton_->setState(enabled, narrowRow_, !narrowRow_, text);
}

void CartSidebar::placeWith(const std::function<void()>& checkout)
{
    if (!CartSidebarRules::canPlaceOrder(inputs_.cart, inputs_.orderType, inputs_.customer.has_value(),
                                         localScheduledTime_, QDateTime::currentDateTime())) {
        return;
    }
    if (!scheduleActive()) {
        // A lapsed time is dropped before the order goes out, so it is placed now.
        const bool hadTime = localScheduledTime_.has_value() || inputs_.scheduledTime.has_value();
        localScheduledTime_.reset();
        if (hadTime) invokeInput(inputs_.onScheduledTimeChanged, std::nullopt);
    }
    if (checkout) checkout();
}

void CartSidebar::placeOrder()
{
    placeWith(inputs_.onCheckout);
}

void CartSidebar::quickOrder()
{
    placeWith(inputs_.onQuickCheckout);
}

void CartSidebar::openNoteDialog(const CartLine& line)
{
    QPointer<CartSidebar> self(this);
    auto* dialog = new CartLineNoteDialog(line->notes, [self, line](const std::optional<QString>& note) {
        if (self) invokeInput(self->inputs_.onItemNoteChanged, line, note.value_or(QString()));
    }, this);
    dialog->open();
}

void CartSidebar::saveAllCosts()
{
    const MoneySettings money = MoneySettings::current();
    // One line after another in cart order; the page stores and reports each.
    const CartLines lines = inputs_.cart;
    for (const CartLine& line : lines) {
        if (CartSidebarRules::differsFromProductCost(*line, money)) invokeInput(inputs_.onSaveProductCost, line, *line->overridePrice);
    }
}

void CartSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshHeader();
    refreshBottom();
    if (editor_) refreshEditor();
}

void CartSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange) {
        refreshHeader();
        refreshLines();
        refreshBottom();
    }
}

}  // namespace orvo

#include "moc_cart_sidebar.cpp"
