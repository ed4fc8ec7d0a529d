/*
 * Shows a delivery form as a view over one DeliveryOrderDetailsForm, which holds the entered
 * values and the rules. The constructor stacks header, customer card, scrolling body and buttons,
 * then calls render(), which uses widgets those builders create. Text boxes write into the form as
 * they change; chip taps and picked times go through the form's methods, and render() then redraws
 * the view from it. createOrder() asks the form to submit: a result goes to outcome_ and closes
 * the dialog, a refusal shows messages at the top. showDeliveryOrderDetailsDialog() opens the
 * dialog and passes the outcome on.
 */
#include "app/features/pos/widgets/delivery_order_details_dialog.h"

#include "app/features/pos/widgets/delivery_date_time_picker.h"
#include "app/widgets/open_dialog.h"
#include "app/features/pos/widgets/scroll_edge_hints.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_icons.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace orvo {

namespace {

// Together with kMaxHeight this is both the opening size and the upper limit, so the dialog can be
// made smaller but not larger.
constexpr int kMaxWidth = 500;

// A drop-down whose value is drawn in its own direction. The style sheet draws
// the value with the painter's direction, which is the application's: on the
// Arabic program this left-to-right form had "COD" at the box's far end.
class FormDropDown final : public QComboBox {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // Replaces the base class's painting altogether, so the frame with its arrow and the value
        // have to be drawn here.
        QStylePainter painter(this);
        painter.setLayoutDirection(layoutDirection());
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        // Fills in the current text and state; without it the label below would be drawn empty.
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};
constexpr int kMaxHeight = 700;

// A text input whose hint is drawn in its own direction. The base class draws
// its placeholder with the application's direction: on the Arabic program the
// hints of this left-to-right form stood at the far end of their boxes. The
// hint is readable as the "hint" property.
class FormTextEdit final : public QPlainTextEdit {
public:
    FormTextEdit()
    {
        // Shown only while the box is empty; the first character typed may
        // not repaint where a long hint wrapped.
        connect(this, &QPlainTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
    }
    // render() calls this after each tap, so an unchanged hint returns early and causes no
    // repaint.
    void setHint(const QString& hint)
    {
        if (hint == property("hint").toString()) return;
        setProperty("hint", hint);
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so that the hint lands on top of the background instead of
        // under it.
        QPlainTextEdit::paintEvent(event);
        const QString hint = property("hint").toString();
        if (hint.isEmpty() || !document()->isEmpty()) return;
        // A scrolling text edit shows its contents on the viewport, so the painter has to be
        // opened on that and not on the widget itself.
        QPainter painter(viewport());
        painter.setLayoutDirection(layoutDirection());
        painter.setPen(palette().placeholderText().color());
        // Where the first line of typed text would start.
        const qreal margin = document()->documentMargin();
        // Block geometry is in document coordinates; contentOffset() moves it into those of the
        // viewport.
        const QRectF first = blockBoundingGeometry(document()->firstBlock()).translated(contentOffset());
        const QRectF area = QRectF(viewport()->rect()).adjusted(margin + contentOffset().x(), first.top(), -margin, 0);
        // Qt mirrors AlignLeft when the painter runs right to left, so this stays at the left only
        // because the direction was set above.
        painter.drawText(area, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, hint);
    }
};

// Makes a chip without any selected state; setChipSelected() gives it one at the first render().
// An ampersand in a button's text marks a shortcut key, hence the text goes through
// literalAmpersands().
QPushButton* chip(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(literalAmpersands(text), parent);
    b->setObjectName(name);
    b->setProperty("role", QStringLiteral("chip"));
    // Push buttons in a dialog are auto-default from the start, and Enter in a text field could
    // then press a chip.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Marks a chip as chosen or not through its "selected" property, doing nothing when the state is
// already right. `withCheck` adds a check mark to a chosen chip; render() asks for it on the
// attention chips, where several can be chosen at once.
void setChipSelected(QPushButton* chip, bool selected, bool withCheck = false)
{
    // A missing property also reads as false. The isValid() test lets the first call with false
    // through, so a new chip gets the property set and is polished once.
    if (chip->property("selected").toBool() == selected && chip->property("selected").isValid()) return;
    chip->setProperty("selected", selected);
    if (withCheck) {
        chip->setIcon(selected ? MaterialIcons::icon(till_icon::check, AppTheme::current().components.chip.secondLabel, 16)
                               : QIcon());
    }
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; taking the style off and putting it back forces that.
    chip->style()->unpolish(chip);
    chip->style()->polish(chip);
}

QLabel* heading(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The palette's text colour: readable in every theme.
    label->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 600; }"));
    return label;
}

QLabel* fieldLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("inputLabel"));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

// One chip of a choice; tapping it runs `tapped` on `receiver`.
QPushButton* tapChip(QObject* receiver, const QString& text, const QString& name, std::function<void()> tapped)
{
    // Made without a parent; the layout it is added to hands it to the widget that layout belongs
    // to.
    QPushButton* c = chip(nullptr, text, name);
    // `receiver` is the connection's context: once it is destroyed the callback no longer runs,
    // which matters because the callbacks capture the dialog.
    QObject::connect(c, &QPushButton::clicked, receiver, std::move(tapped));
    return c;
}

// A choice under its heading: a row of the chips `chipFor` makes, one for
// each of `choices`, kept in `chips` for showing which is chosen.
template <class Choice, class ChipFor>
void addChoiceRow(QVBoxLayout* body, const QString& title, std::initializer_list<Choice> choices, ChipFor chipFor,
                  std::vector<std::pair<Choice, QPushButton*>>& chips)
{
    body->addWidget(heading(nullptr, title));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    body->addLayout(row);
    for (const Choice choice : choices) {
        QPushButton* c = chipFor(choice);
        row->addWidget(c);
        // Layout and vector are filled in the same loop, so the pairs stand in the order shown on
        // screen.
        chips.emplace_back(choice, c);
    }
    // Takes up the spare width, so the chips keep their own size and stay together at the start of
    // the row.
    row->addStretch(1);
}

// Makes a button that stands in for a date-time field. It has no text yet: render() writes either
// the picked time or a prompt on it.
QPushButton* pickerBox(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", QStringLiteral("outlined"));
    b->setAutoDefault(false);
    b->setIcon(MaterialIcons::icon(till_icon::event, AppTheme::current().scheme.primary, 18));
    return b;
}

}  // namespace

// The form takes over the customer before any widget is built, because the card and the contact
// fields read from form_. render() has to come after all four build steps, since it dereferences
// pointers they set.
DeliveryOrderDetailsDialog::DeliveryOrderDetailsDialog(Contact customer, QWidget* parent)
    : QDialog(parent), form_(std::move(customer))
{
    setObjectName(QStringLiteral("deliveryOrderDetailsDialog"));
    setWindowTitle(QStringLiteral("Delivery Order Details"));
    setModal(true);
    // Children inherit this direction, so the form stays left-to-right even when the application
    // runs right-to-left.
    setLayoutDirection(Qt::LeftToRight);
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMaxWidth, kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    buildHeader(column);
    buildCustomerCard(column);
    buildScrollArea(column);
    buildButtons(column);
    render();
    // The keys start in the first field (once the scroll area holds it): on
    // the close button a stray Space or Enter would abandon the checkout.
    address2_->setFocus();
}

void DeliveryOrderDetailsDialog::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(till_icon::localShipping, AppTheme::current().scheme.primary, 26, devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("Delivery Order Details"), this);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("deliveryClose"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::WindowText), 22));
    // Rejecting never touches outcome_, so closing this way reports no details.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(icon);
    row->addWidget(title, 1);
    row->addWidget(close);
    column->addLayout(row);
}

// Shows the customer read-only: the name, then address and phone if there are any. It is filled
// once from the form's own copy and is not part of render().
void DeliveryOrderDetailsDialog::buildCustomerCard(QVBoxLayout* column)
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("deliveryCustomerCard"));
    card->setProperty("role", QStringLiteral("card"));
    // Cards share the dialog's face in some themes: an outline sets the customer apart.
    card->setStyleSheet(QStringLiteral("#deliveryCustomerCard { border: 1px solid %1; border-radius: 10px; }")
                            .arg(AppTheme::current().components.divider.color.name(QColor::HexArgb)));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(14, 10, 14, 10);
    lines->setSpacing(2);
    const Contact& c = form_.customer();
    auto* name = new QLabel(c.name, card);
    name->setTextFormat(Qt::PlainText);  // the customer's texts as typed, never as markup
    // Wrapped like the address: a long name would widen the form past its width.
    name->setWordWrap(true);
    name->setProperty("textStyle", QStringLiteral("titleMedium"));
    lines->addWidget(name);
    const auto secondary = [card, lines](const QString& text) {
        auto* label = new QLabel(text, card);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setProperty("textStyle", QStringLiteral("bodyMedium"));
        lines->addWidget(label);
    };
    // An absent value and an empty one are treated alike: neither leaves a blank line in the card.
    if (c.address && !c.address->isEmpty()) secondary(*c.address);
    if (c.phoneNumber && !c.phoneNumber->isEmpty()) secondary(QStringLiteral("Phone: ") + *c.phoneNumber);
    column->addWidget(card);
}

// Builds the part that scrolls, in the order the cashier reads it. The error box must stay first,
// because createOrder() scrolls to the very top to reveal it.
void DeliveryOrderDetailsDialog::buildScrollArea(QVBoxLayout* column)
{
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("deliveryScroll"));
    // Lets the content follow the viewport's width, so texts wrap; with the horizontal bar
    // switched off, anything wider would be cut off out of reach.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("deliveryScrollContent"));
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #deliveryScrollContent { background: transparent; }"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 4, 0);
    body->setSpacing(10);
    buildErrorBox(body);
    buildContactFields(body);
    body->addWidget(divider(content));
    buildTypeChoices(body);
    body->addWidget(divider(content));
    buildAttentionChoices(body);
    body->addWidget(divider(content));
    buildTimeChoices(body);
    buildTimeBoxes(body);
    body->addWidget(divider(content));
    buildNotes(body);
    body->addStretch(1);
    scroll_->setWidget(content);
    // The stretch gives the scroll area the height left over by header, card and buttons, which
    // keeps those in view while the body scrolls.
    column->addWidget(scroll_, 1);
    hints_ = new ScrollEdgeHints(scroll_, AppTheme::current().components.dialog.background);
}

// Builds the box for the messages of a refused submit. It is always in the layout; renderErrors()
// fills it and hides it while there is nothing to report.
void DeliveryOrderDetailsDialog::buildErrorBox(QVBoxLayout* body)
{
    const AppColors& colors = appColors();
    errorBox_ = new QFrame;
    errorBox_->setObjectName(QStringLiteral("deliveryErrors"));
    errorBox_->setStyleSheet(QStringLiteral("#deliveryErrors { background-color: %1; border: 1px solid %2;"
                                            " border-radius: 8px; } #deliveryErrors QLabel { color: %3; }")
                                 .arg(colors.errorBackground.name(QColor::HexArgb), colors.errorBorder.name(),
                                      colors.errorDark.name()));
    auto* lines = new QVBoxLayout(errorBox_);
    lines->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(QStringLiteral("Please fix the following errors:"), errorBox_);
    // Sets only the weight; the text colour still comes from the rule on the surrounding box.
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    errorLines_ = new QLabel(errorBox_);
    errorLines_->setObjectName(QStringLiteral("deliveryErrorLines"));
    errorLines_->setWordWrap(true);
    lines->addWidget(title);
    lines->addWidget(errorLines_);
    body->addWidget(errorBox_);
}

// Makes a text box that is `lines` high and copies its text into `target` at each change. The
// copying is one-way: text already in `target` is not shown. The callback keeps the bare pointer,
// so `target` has to be a field that stays in place, as the fields of form_ do.
QPlainTextEdit* DeliveryOrderDetailsDialog::multiLineInput(const char* name, int lines, QString* target,
                                                           const QString& hint)
{
    auto* edit = new FormTextEdit;
    edit->setHint(hint);
    edit->setObjectName(QString::fromLatin1(name));
    // Tab moves on to the next field instead of typing a tab character into the text.
    edit->setTabChangesFocus(true);
    // Tighter than the theme's fields, so the given number of lines shows whole.
    constexpr int kPadding = 6;
    constexpr int kBorder = 2;
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { padding: %1px 10px; }").arg(kPadding));
    // Applies the style sheet now, so that the font measured below is the one that will be drawn.
    edit->ensurePolished();
    // Padding, border and document margin count at top and bottom, plus two spare pixels. With a
    // margin of 4 that is 2 * (6 + 2 + 4) + 2 = 26; three lines of 17 pixels then give a box 77
    // high.
    const int chrome = 2 * (kPadding + kBorder + int(edit->document()->documentMargin())) + 2;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + chrome);
    connect(edit, &QPlainTextEdit::textChanged, this, [edit, target] { *target = edit->toPlainText(); });
    return edit;
}

// Builds the second address and, in a grid below it, phone, payment and bags. What is typed is
// stored raw; trimming and reading the number wait until the form is submitted.
void DeliveryOrderDetailsDialog::buildContactFields(QVBoxLayout* body)
{
    body->addWidget(fieldLabel(nullptr, QStringLiteral("Address 2")));
    address2_ = multiLineInput("deliveryAddress2", 3, &form_.address2, QString());
    body->addWidget(address2_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(fieldLabel(nullptr, QStringLiteral("Phone 2")), 0, 0);
    grid->addWidget(fieldLabel(nullptr, QStringLiteral("Payment *")), 0, 1);
    grid->addWidget(fieldLabel(nullptr, QStringLiteral("Bags")), 0, 2);
    auto* phone = new QLineEdit;
    phone->setObjectName(QStringLiteral("deliveryPhone2"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(phone, &QLineEdit::textChanged, this, [this](const QString& text) { form_.phone2 = text; });
    payment_ = new FormDropDown;
    payment_->setObjectName(QStringLiteral("deliveryPayment"));
    // Filled and preset before the signal is connected. Adding items to an empty drop-down makes
    // the first one current and emits currentTextChanged, which would otherwise overwrite the
    // form's initial method before the next step reads it.
    payment_->addItems(DeliveryOrderDetailsForm::offeredPaymentMethods());
    payment_->setCurrentText(form_.paymentMethod);
    connect(payment_, &QComboBox::currentTextChanged, this, [this](const QString& method) {
        form_.setPaymentMethod(method);
        // A changed method can only clear the messages, so the rest of the view needs no redraw.
        renderErrors();
    });
    bags_ = new QLineEdit(form_.bags);
    bags_->setObjectName(QStringLiteral("deliveryBags"));
    // Digits only, an Arabic keyboard's too: a count cannot be typed that would be dropped unread.
    bags_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]{0,3}")), bags_));
    bags_->setFixedWidth(64);
    connect(bags_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.bags = text; });
    grid->addWidget(phone, 1, 0);
    grid->addWidget(payment_, 1, 1);
    grid->addWidget(bags_, 1, 2);
    // Phone and payment share the spare width three to two; the bags column has no stretch and
    // keeps its fixed 64 pixels.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    body->addLayout(grid);
}

// Builds the type chips and, under them, the section asking for a reason. Just one type can be
// chosen, so a tap may also change another chip; that is why the callback redraws everything and
// not only its own chip.
void DeliveryOrderDetailsDialog::buildTypeChoices(QVBoxLayout* body)
{
    addChoiceRow(
        body, QStringLiteral("Delivery Type *"),
        {DeliveryType::normal, DeliveryType::exchange, DeliveryType::free, DeliveryType::fast, DeliveryType::custom},
        [this](DeliveryType type) {
            const QString text = deliveryTypeText(type);
            return tapChip(this, text, QStringLiteral("deliveryType") + text, [this, type] {
                form_.tapType(type);
                render();
            });
        },
        typeChips_);

    // Always built, but render() shows it only for types that need a reason. Text typed here
    // survives while the section is hidden.
    reasonSection_ = new QWidget;
    auto* reason = new QVBoxLayout(reasonSection_);
    reason->setContentsMargins(0, 4, 0, 0);
    reason->addWidget(heading(reasonSection_, QStringLiteral("Reason *")));
    reason_ = multiLineInput("deliveryReason", 2, &form_.reason, QString());
    reason->addWidget(reason_);
    body->addWidget(reasonSection_);
}

void DeliveryOrderDetailsDialog::buildAttentionChoices(QVBoxLayout* body)
{
    addChoiceRow(
        body, QStringLiteral("Attentions"),
        {DeliveryAttention::breakable, DeliveryAttention::sensitive, DeliveryAttention::heavy,
         DeliveryAttention::dontUpside},
        [this](DeliveryAttention attention) {
            // The object name ends in the enumerator's number, so reordering the enum renames
            // these chips for whatever looks them up.
            return tapChip(this, deliveryAttentionText(attention),
                           QStringLiteral("deliveryAttention%1").arg(int(attention)), [this, attention] {
                form_.tapAttention(attention);
                render();
            });
        },
        attentionChips_);
}

// Builds the chips alone; the boxes belonging to "specific" and "window" come from
// buildTimeBoxes(), and render() shows the row that fits the choice.
void DeliveryOrderDetailsDialog::buildTimeChoices(QVBoxLayout* body)
{
    addChoiceRow(
        body, QStringLiteral("Time to Receive"),
        {TimeToReceiveChoice::anyTime, TimeToReceiveChoice::specific, TimeToReceiveChoice::window},
        [this](TimeToReceiveChoice choice) {
            return tapChip(this, DeliveryOrderDetailsForm::timeChoiceText(choice),
                           QStringLiteral("deliveryTime_") + DeliveryOrderDetailsForm::timeChoiceKey(choice),
                           [this, choice] {
                form_.tapTimeChoice(choice);
                render();
            });
        },
        timeChips_);
}

// Builds two rows, one box with a clear button for a specific time and two boxes for a window.
// Both exist from the start, and render() shows at most one of them, as timeChoice holds a single
// value.
void DeliveryOrderDetailsDialog::buildTimeBoxes(QVBoxLayout* body)
{
    specificRow_ = new QWidget;
    auto* specific = new QHBoxLayout(specificRow_);
    specific->setContentsMargins(0, 0, 0, 0);
    specificBox_ = pickerBox(specificRow_, "deliverySpecificBox");
    connect(specificBox_, &QPushButton::clicked, this, &DeliveryOrderDetailsDialog::pickSpecific);
    specificClear_ = new QToolButton(specificRow_);
    specificClear_->setObjectName(QStringLiteral("deliverySpecificClear"));
    specificClear_->setAutoRaise(true);
    specificClear_->setToolTip(QStringLiteral("Clear"));
    specificClear_->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::WindowText), 18));
    // Empties the time in the form; render() then puts the prompt back on the box and hides this
    // button.
    connect(specificClear_, &QToolButton::clicked, this, [this] {
        form_.setSpecific(std::nullopt);
        render();
    });
    specific->addWidget(specificBox_, 1);
    specific->addWidget(specificClear_);
    body->addWidget(specificRow_);

    windowRow_ = new QWidget;
    auto* window = new QHBoxLayout(windowRow_);
    window->setContentsMargins(0, 0, 0, 0);
    fromBox_ = pickerBox(windowRow_, "deliveryWindowFrom");
    toBox_ = pickerBox(windowRow_, "deliveryWindowTo");
    connect(fromBox_, &QPushButton::clicked, this, &DeliveryOrderDetailsDialog::pickWindowStart);
    connect(toBox_, &QPushButton::clicked, this, &DeliveryOrderDetailsDialog::pickWindowEnd);
    auto* arrow = new QLabel(windowRow_);
    arrow->setPixmap(MaterialIcons::pixmap(till_icon::arrowForward, palette().color(QPalette::WindowText), 18, devicePixelRatioF()));
    window->addWidget(fromBox_, 1);
    window->addWidget(arrow);
    window->addWidget(toBox_, 1);
    body->addWidget(windowRow_);
}

void DeliveryOrderDetailsDialog::buildNotes(QVBoxLayout* body)
{
    body->addWidget(heading(nullptr, QStringLiteral("Notes")));
    body->addWidget(multiLineInput("deliveryNotes", 3, &form_.notes, QStringLiteral("Additional notes or instructions")));
}

void DeliveryOrderDetailsDialog::buildButtons(QVBoxLayout* column)
{
    auto* cancel = dialogEndButton(QStringLiteral("Cancel"), QStringLiteral("deliveryCancel"), this);
    auto* create = dialogButton(QStringLiteral("Create Order"), QStringLiteral("deliveryCreate"), this);
    // Goes to createOrder() and not straight to accept(), because the form may refuse and the
    // dialog then has to stay open.
    connect(create, &QPushButton::clicked, this, &DeliveryOrderDetailsDialog::createOrder);
    addDialogActions(column, {cancel, create});
}

// The range is worked out at the click, so a dialog left open past midnight offers days from the
// new date on. The answer arrives later through the callback; it may capture `this` because pick()
// does not call back once its parent, this dialog, is gone.
void DeliveryOrderDetailsDialog::pickSpecific()
{
    DeliveryDateTimePicker::pick(this, form_.specificRange(QDateTime::currentDateTime()), [this](QDateTime when) {
        form_.setSpecific(when);
        render();
    });
}

void DeliveryOrderDetailsDialog::pickWindowStart()
{
    DeliveryDateTimePicker::pick(this, form_.windowStartRange(QDateTime::currentDateTime()), [this](QDateTime when) {
        form_.setWindowStart(when);
        render();
    });
}

void DeliveryOrderDetailsDialog::pickWindowEnd()
{
    // The days offered begin at the chosen start of the window, if there is one, so picking the
    // start first narrows this choice.
    DeliveryDateTimePicker::pick(this, form_.windowEndRange(QDateTime::currentDateTime()), [this](QDateTime when) {
        form_.setWindowEnd(when);
        render();
    });
}

// Redraws the view from form_ alone, without changing the form, so it can be called after any
// change and any number of times.
void DeliveryOrderDetailsDialog::render()
{
    // The chosen type is optional: when it is empty it equals no chip's type, and all chips end up
    // unselected.
    for (const auto& [type, c] : typeChips_) setChipSelected(c, form_.type == type);
    reasonSection_->setVisible(form_.needsReason());
    // Without a type there is no name to put in the hint. The section is hidden then, so an old
    // hint does no harm.
    if (form_.type) {
        // The member is declared as the base class because FormTextEdit is local to this source;
        // the cast holds because multiLineInput() creates nothing else.
        static_cast<FormTextEdit*>(reason_)->setHint(
            QStringLiteral("Enter reason for %1 delivery").arg(deliveryTypeText(*form_.type)));
    }
    for (const auto& [attention, c] : attentionChips_) {
        const auto& chosen = form_.attentions;
        setChipSelected(c, std::find(chosen.begin(), chosen.end(), attention) != chosen.end(), true);
    }
    for (const auto& [choice, c] : timeChips_) setChipSelected(c, form_.timeChoice == choice);
    specificRow_->setVisible(form_.timeChoice == TimeToReceiveChoice::specific);
    specificBox_->setText(form_.specific ? DeliveryOrderDetailsForm::formatDateTime(*form_.specific)
                                         : QStringLiteral("Select date and time"));
    specificClear_->setVisible(form_.specific.has_value());
    windowRow_->setVisible(form_.timeChoice == TimeToReceiveChoice::window);
    fromBox_->setText(form_.windowStart ? DeliveryOrderDetailsForm::formatDateTime(*form_.windowStart)
                                        : QStringLiteral("From"));
    toBox_->setText(form_.windowEnd ? DeliveryOrderDetailsForm::formatDateTime(*form_.windowEnd)
                                    : QStringLiteral("To"));
    renderErrors();
}

// Shows the form's messages as bullets, one per line. An empty list hides the whole box, title
// included.
void DeliveryOrderDetailsDialog::renderErrors()
{
    QStringList lines;
    for (const QString& message : form_.errors) lines << QStringLiteral("• ") + message;
    errorLines_->setText(lines.join(QLatin1Char('\n')));
    errorBox_->setVisible(!lines.isEmpty());
}

void DeliveryOrderDetailsDialog::createOrder()
{
    // Stored before accept(), so that outcome() already has the details when the dialog reports
    // that it has finished. On a refusal it is empty.
    outcome_ = form_.submit();
    if (outcome_) {
        accept();
        return;
    }
    render();
    // The messages sit at the top of the form.
    scroll_->verticalScrollBar()->setValue(0);
}

DeliveryOrderDetailsDialog* showDeliveryOrderDetailsDialog(
    QWidget* parent, const Contact& customer, std::function<void(std::optional<DeliveryOrderDetailsResult>)> onResult)
{
    auto* dialog = new DeliveryOrderDetailsDialog(customer, parent);
    // The callback reads the outcome from the dialog, so it must run while the dialog still
    // exists. After a cancel it passes on an empty optional, and an empty `onResult` is skipped.
    return openDialogThen(dialog, parent, [dialog, onResult = std::move(onResult)] {
        if (onResult) onResult(dialog->outcome());
    });
}

}  // namespace orvo

#include "moc_delivery_order_details_dialog.cpp"
