/*
 * Turns numpad and keyboard keys into edits of one cart line and shows the result. Both routes go
 * through state_, which holds the typed texts and calls the callbacks in the inputs, and then
 * through refresh(), which copies mode, notice and lock into the child widgets and repaints the
 * background. buildContent() has to run before the first refresh(), as that uses the widgets it
 * creates. New inputs come in through setInputs(), which brings the typed texts back in step with
 * the line.
 */
#include "app/features/pos/widgets/cart_line_editor.h"

#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/features/pos/widgets/numpad.h"
#include "app/widgets/till_icons.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"
#include "app/theme/muted_ink.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/literal_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Quantity leaves the switch and takes the blue at the end. QColor built from a plain QRgb ignores
// the alpha byte, so paintEvent() sets the strength of the tint itself.
QColor editorModeColor(CartLineEditorState::Mode mode)
{
    switch (mode) {
    case CartLineEditorState::Mode::price: return QColor(0xFF34D399);
    case CartLineEditorState::Mode::discount: return QColor(0xFFFB923C);
    case CartLineEditorState::Mode::quantity: break;
    }
    return QColor(0xFF4F8CFF);
}

// The editor's refusals in Arabic, as the product page words the same limits.
QString arabicNotice(const QString& english)
{
    // Matched on the exact English text, so these strings must change together with the ones the
    // state sets in pressKey(). A text not listed is returned as it came.
    if (english == QLatin1String("Price is too large.")) return QString::fromUtf8("السعر كبير جداً.");
    if (english == QLatin1String("Cost is too large.")) return QString::fromUtf8("التكلفة كبيرة جداً.");
    if (english == QLatin1String("Line total is too large.")) return QString::fromUtf8("إجمالي السطر كبير جداً.");
    return english;
}

}  // namespace

// inputs_ is declared before state_ and so is filled first; state_ then copies its context from
// it. Swapping the two members would hand the state a context not yet built.
CartLineEditor::CartLineEditor(CartLine line, CartLineEditorInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), state_(std::move(line), inputs_.context)
{
    setObjectName(QStringLiteral("cartLineEditor"));
    // Focus here takes it away from any text field, so the keys reach the line.
    setFocusPolicy(Qt::StrongFocus);
    buildContent();
    refresh();
}

CartLineEditor::~CartLineEditor() = default;

void CartLineEditor::buildContent()
{
    auto* column = new QVBoxLayout(this);
    const int pad = inputs_.compact ? 8 : 10;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(inputs_.compact ? 6 : 8);
    numpad_ = new Numpad(this);
    column->addWidget(numpad_);
    // The refresh follows a refused key as well, because pressKey() may have set or cleared the
    // notice.
    connect(numpad_, &Numpad::keyPressed, this, [this](const QString& key) {
        state_.pressKey(key);
        refresh();
    });
    connect(numpad_, &Numpad::modeChosen, this, [this](CartLineEditorState::Mode mode) {
        state_.setMode(mode);
        refresh();
    });
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("cartLineEditorNotice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 11px;"));
    column->addWidget(notice_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    noteChip_ = new QToolButton(this);
    noteChip_->setObjectName(QStringLiteral("cartLineNoteChip"));
    noteChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    noteChip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    noteChip_->setAutoRaise(true);
    connect(noteChip_, &QToolButton::clicked, this, [this] {
        invokeInput(inputs_.onEditNote);
    });
    row->addWidget(noteChip_, 1);
    saveCost_ = new QToolButton(this);
    saveCost_->setObjectName(QStringLiteral("cartLineSaveCost"));
    saveCost_->setIcon(MaterialIcons::icon(till_icon::save, QColor(0xFFF59E0B), 20));
    saveCost_->setToolTip(QStringLiteral("Save cost"));
    saveCost_->setAutoRaise(true);
    connect(saveCost_, &QToolButton::clicked, this, [this] {
        // Looked up at the click, not captured when the button is built, since setInputs()
        // replaces the cart. Without an override price there is no cost to store and the click
        // does nothing.
        const CartLine current = currentLine();
        if (current && current->overridePrice) invokeInput(inputs_.onSaveProductCost, current, *current->overridePrice);
    });
    row->addWidget(saveCost_);
    column->addLayout(row);
}

// Searches the latest cart by product id, so when two lines share a product the result may be
// another line than the one being edited. Null when the cart no longer holds the product; both
// callers test for it.
CartLine CartLineEditor::currentLine() const
{
    // The button follows the first line of this product, as the cost is the product's.
    for (const CartLine& l : inputs_.cart) {
        if (l->product.id == state_.line()->product.id) return l;
    }
    return nullptr;
}

// The state takes its own copy of the context, so the inputs are stored first and both then hold
// the same callbacks and order values. The edited line is not exchanged here: the state keeps the
// one given to the constructor.
void CartLineEditor::setInputs(CartLineEditorInputs inputs)
{
    inputs_ = std::move(inputs);
    state_.sync(inputs_.context);
    refresh();
}

// A ShortcutOverride only asks and changes nothing; the KeyPress after it does the work. A quick
// repeat that the state swallows also returns true, so it does not travel on to another handler.
bool CartLineEditor::handleKey(const QKeyEvent& event)
{
    // Asked first whether a shortcut may have the key (Ctrl+P included): the
    // editor's keys are wanted as key presses, which come next.
    if (event.type() == QEvent::ShortcutOverride) return !event.isAutoRepeat() && state_.takesKey(event.key());
    if (event.type() != QEvent::KeyPress) return false;
    const bool used = state_.handleKey(event.key(), static_cast<qint64>(event.timestamp()), event.isAutoRepeat());
    if (used) refresh();
    return used;
}

void CartLineEditor::keyPressEvent(QKeyEvent* event)
{
    // Without the till's key chain (a bare panel) the editor takes its keys itself.
    if (handleKey(*event)) return;
    QWidget::keyPressEvent(event);
}

// The note comes from the edited line, while the save button follows currentLine().
void CartLineEditor::refresh()
{
    const bool purchase = inputs_.context.orderType == OrderType::purchaseOrder;
    numpad_->setState(state_.mode(), purchase, state_.discountLocked(), inputs_.compact);
    const bool arabic = AppLocalizations::of(this).localeName() == QLatin1String("ar");
    notice_->setText(arabic ? arabicNotice(state_.notice()) : state_.notice());
    notice_->setVisible(!state_.notice().isEmpty());

    const CartLine line = state_.line();
    const bool hasNote = line->notes && !line->notes->isEmpty();
    // A note as typed: "&" shown, and in its own direction on an Arabic page.
    noteChip_->setText(hasNote ? literalAmpersands(textInLine(*line->notes, arabic))
                               : (arabic ? QString::fromUtf8("أضف ملاحظة...") : QStringLiteral("Add note...")));
    noteChip_->setIcon(MaterialIcons::icon(till_icon::notes, palette().color(QPalette::Highlight), 16));
    noteChip_->setStyleSheet(hasNote ? QStringLiteral("QToolButton { font-size: 11px; border-radius: 6px;"
                                                      " background: rgba(59,130,246,0.18); }")
                                     : QStringLiteral("QToolButton { font-size: 11px; color: %1; }").arg(mutedInk()));
    const CartLine current = currentLine();
    // The null test has to stay ahead of the comparison, which dereferences the line.
    saveCost_->setVisible(purchase && current
                          && CartSidebarRules::differsFromProductCost(*current, inputs_.context.money));
    update();
}

void CartLineEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = inputs_.cornerRadius;
    QPainterPath path;
    // Only the bottom corner at the end side is rounded: the line above joins it square.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    if (!rtl) {
        // In a panel 300 wide and 200 high with radius 16, the right edge stops at y 184 and the
        // curve ends at x 284, with the corner itself as control point.
        path.lineTo(r.right(), r.bottom() - radius);
        path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
        path.lineTo(r.bottomLeft());
    } else {
        path.lineTo(r.bottomRight());
        path.lineTo(r.left() + radius, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    }
    path.closeSubpath();
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    QColor base = palette().color(QPalette::AlternateBase);
    base.setAlphaF(0.5);
    QColor tint = editorModeColor(state_.mode());
    // A window lightness below 128, on a scale of 0 to 255, counts as a dark theme and gets the
    // stronger tint, 12 % against 8 %.
    tint.setAlphaF(palette().color(QPalette::Window).lightness() < 128 ? 0.12 : 0.08);
    gradient.setColorAt(0, base);
    gradient.setColorAt(1, tint);
    p.fillPath(path, gradient);
}

}  // namespace orvo

#include "moc_cart_line_editor.cpp"
