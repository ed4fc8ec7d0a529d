/*
 * Shows one purchase order's lines with a quantity field each and writes the receipt when the user
 * saves. The constructor builds the widgets once; after that each edit goes into quantities_, and
 * refresh() repaints the summary, badges, bars and buttons from there. lines_ holds each card's
 * widgets under the same index as the line in quantities_, so cards must be built in line order.
 * save() validates the entries, hands them to PurchaseOrderActions and closes the dialog, or shows
 * the error and leaves the entries for another try.
 */
#include "app/features/purchases/widgets/receive_products_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/purchases/services/purchase_order_actions.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"
#include "app/theme/muted_ink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Used as they are for icons, bars, borders and washes. Coloured text goes through ink() instead,
// so that it stays readable.
const QColor kSuccess = QColor::fromRgba(0xFF4CAF50);
const QColor kInfo = QColor::fromRgba(0xFF1976D2);
const QColor kWarning = QColor::fromRgba(0xFFF57C00);
const QColor kError = QColor::fromRgba(0xFFD32F2F);

// A tone's shade that reads as text on its own wash of `alpha` over the
// dialog's light ground (the bright green and blue do not).
QColor ink(const QColor& tone, int alpha = 0)
{
    // The alpha must match the one the text's background is painted with, as the note box does
    // with 20 and the badge with 30. The default of 0 stands for text straight on the dialog's
    // ground.
    return readableTone(tone, toneOver(QColor(tone.red(), tone.green(), tone.blue(), alpha), QColor(0xF0, 0xF0, 0xF0)));
}

QString rgba(const QColor& color, int alpha)
{
    // Qt style sheets take this alpha on a scale of 0 to 255, so 77 is about 30 percent and 128
    // about half.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QLabel* iconLabel(QWidget* parent, char16_t icon, const QColor& color, int size)
{
    auto* label = new QLabel(parent);
    // Drawn for the parent's pixel ratio, while the label's fixed size stays in logical pixels.
    label->setPixmap(MaterialIcons::pixmap(icon, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A tinted box with an icon and a wrapped text.
QWidget* noteBox(QWidget* parent, char16_t icon, const QColor& color, QLabel** text)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("noteBox"));
    // The name selector keeps the border and background on the box. A sheet without one would also
    // apply to the icon and text labels inside, since a child inherits its parent's sheet.
    box->setStyleSheet(QStringLiteral("#noteBox{background:%1;border:1px solid %2;border-radius:8px;}")
                           .arg(rgba(color, 20), rgba(color, 77)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(box, icon, color, 20), 0, Qt::AlignTop);
    *text = new QLabel(box);
    (*text)->setWordWrap(true);
    (*text)->setStyleSheet(QStringLiteral("color:%1;").arg(ink(color, 20).name()));
    row->addWidget(*text, 1);
    return box;
}

}  // namespace

// quantities_ copies its lines from the member invoice_, because the parameter has already been
// moved from. This needs invoice_ to be declared before quantities_, as members are initialised in
// the order of their declaration.
ReceiveProductsDialog::ReceiveProductsDialog(AppDatabase& db, Invoice invoice, std::function<void()> onSaved,
                                             QWidget* parent)
    : QDialog(parent), db_(db), invoice_(std::move(invoice)), onSaved_(std::move(onSaved)),
      quantities_(invoice_.lines)
{
    // Set before the first call of t(), which reads it for every caption built below. The language
    // comes from the parent, and any locale other than "en" gets the Arabic texts and the
    // right-to-left layout.
    english_ = AppLocalizations::of(parent).localeName() == QLatin1String("en");
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    setWindowTitle(t("Receive Products", "استلام المنتجات"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(buildTitle());

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(500);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    body->addWidget(buildHint());
    body->addWidget(buildError());
    body->addWidget(buildSummary());
    auto* heading = new QLabel(t("Products", "المنتجات"), content);
    heading->setStyleSheet(QStringLiteral("font-weight:600;font-size:14px;"));
    body->addWidget(heading);
    // Each call appends one entry to lines_, so this loop's order is what ties a card's index to
    // its line.
    for (int i = 0; i < quantities_.lineCount(); ++i) body->addWidget(buildLineCard(i));
    body->addStretch();
    scroll->setWidget(content);
    // The content is 500 wide and the horizontal bar is off, so the scroll area reserves room for
    // the vertical bar as well. Without it the bar would cut off the edge of the cards.
    scroll->setMinimumWidth(500 + scroll->verticalScrollBar()->sizeHint().width());
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(t("Cancel", "إلغاء"), this);
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    update_ = new QPushButton(MaterialIcons::icon(0xe5ca, Qt::white, 18), t("Update Received", "تحديث المستلم"), this);
    update_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:6px;padding:7px 16px;}"
                                          "QPushButton:disabled{background:#BDBDBD;}")
                               .arg(ink(kSuccess).name()));
    // Return pressed in a quantity field saves the receipt.
    update_->setDefault(true);
    connect(update_, &QPushButton::clicked, this, &ReceiveProductsDialog::save);
    actions->addWidget(cancel);
    actions->addWidget(update_);
    column->addLayout(actions);
    // The builders leave the summary, badges and bars empty; this first call fills them. It needs
    // every one of those widgets to exist, so it comes after the last of them is built.
    refresh();
    // Opens in the first line that still takes goods, its figure selected, so
    // typed digits replace it; the line's minus button took the focus before.
    for (const LineWidgets& line : lines_) {
        // A line received in full has no field. When all lines are like that, no focus is set
        // here.
        if (!line.field) continue;
        line.field->setFocus(Qt::OtherFocusReason);
        line.field->selectAll();
        break;
    }
    const int lines = std::min(quantities_.lineCount(), 4);
    // One line opens at a height of 480 and three at 720. Four would need 840 and are held at 760,
    // so longer orders scroll.
    resize(560, std::min(760, 360 + lines * 120));
    // The texts are copied here, after the proposed quantities are in place, and later compared
    // with the current ones. A proposal left alone is therefore no edit, and neither is one
    // stepped down and back up again.
    EscapeKeepsEdits::install(this, [this, opened = typedQuantities()] { return typedQuantities() != opened; }, english_);
}

QStringList ReceiveProductsDialog::typedQuantities() const
{
    QStringList texts;
    for (int i = 0; i < quantities_.lineCount(); ++i) texts << quantities_.text(i);
    return texts;
}

QString ReceiveProductsDialog::t(const char* english, const char* arabic) const
{
    // Both literals are read as UTF-8, so the source must stay in that encoding for the Arabic to
    // come out right.
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* ReceiveProductsDialog::buildTitle()
{
    auto* title = new QWidget(this);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new QLabel(title);
    tile->setPixmap(MaterialIcons::pixmap(0xe179, kInfo, 24, devicePixelRatioF()));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(44, 44);
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(rgba(kInfo, 26)));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(t("Receive Products", "استلام المنتجات"), title);
    name->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    // "#E9BC-P002" kept whole after the Arabic word: unisolated, the sign went to the word's side.
    auto* order = new QLabel(t("Order", "طلب") + QStringLiteral(" ") + figureInLine(QStringLiteral("#") + invoice_.number(), !english_),
                             title);
    order->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
    texts->addWidget(name);
    texts->addWidget(order);
    row->addLayout(texts, 1);
    return title;
}

QWidget* ReceiveProductsDialog::buildHint()
{
    QLabel* text = nullptr;
    QWidget* box = noteBox(this, 0xe88e, kInfo, &text);
    text->setText(t("Enter the quantity received for each product. You can do partial receiving.",
                    "أدخل الكمية المستلمة لكل منتج. يمكنك الاستلام الجزئي."));
    return box;
}

QWidget* ReceiveProductsDialog::buildError()
{
    // error_ doubles as the state of the box: refresh() shows the box exactly while this label has
    // text. Setting or clearing the text therefore has to be followed by refresh().
    errorBox_ = noteBox(this, 0xe000, kError, &error_);
    errorBox_->hide();
    return errorBox_;
}

QWidget* ReceiveProductsDialog::buildSummary()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("summary"));
    box->setStyleSheet(QStringLiteral("#summary{background:palette(alternate-base);border-radius:8px;}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    // Adds one captioned cell to the row and returns its value label, still empty, for refresh()
    // to fill. An invalid colour adds no colour rule, so the figure keeps the normal text colour.
    const auto item = [&](const QString& caption, bool bold, const QColor& color) {
        auto* cell = new QVBoxLayout;
        auto* value = new QLabel(box);
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet(QStringLiteral("font-size:18px;%1%2")
                                 .arg(bold ? QStringLiteral("font-weight:bold;") : QString(),
                                      color.isValid() ? QStringLiteral("color:%1;").arg(color.name()) : QString()));
        auto* label = new QLabel(caption, box);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);font-size:12px;")));
        cell->addWidget(value);
        cell->addWidget(label);
        row->addLayout(cell, 1);
        return value;
    };
    const auto divider = [&] {
        auto* line = new QFrame(box);
        line->setFrameShape(QFrame::VLine);
        line->setFixedHeight(36);
        row->addWidget(line);
    };
    ordered_ = item(t("Ordered", "المطلوب"), false, QColor());
    divider();
    before_ = item(t("Previously Received", "المستلم سابقاً"), false, QColor());
    divider();
    toReceive_ = item(t("To Receive", "للاستلام"), true, ink(kSuccess));
    return box;
}

QWidget* ReceiveProductsDialog::buildLineCard(int line)
{
    LineWidgets widgets;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("lineCard"));
    widgets.card = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(quantities_.line(line).product.name, card);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    name->setWordWrap(true);
    // Room for two lines of a wrapped name plus 2 pixels; a longer name is cut off, so one product
    // cannot stretch its card.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
    head->addWidget(name, 1);
    widgets.badgeIcon = iconLabel(card, 0xe86c, kSuccess, 16);
    head->addWidget(widgets.badgeIcon);
    widgets.badge = new QLabel(card);
    head->addWidget(widgets.badge);
    column->addLayout(head);
    widgets.bar = new QProgressBar(card);
    // The bar takes whole numbers only, so a range of 1000 shows progress in steps of a tenth of a
    // percent.
    widgets.bar->setRange(0, 1000);
    widgets.bar->setTextVisible(false);
    widgets.bar->setFixedHeight(6);
    column->addWidget(widgets.bar);
    // Stored before the quantity row is built, because buildQuantityRow() looks the entry up in
    // lines_ and adds its own widgets there. `widgets` is a copy from here on, and changes to it
    // would be lost.
    lines_.push_back(widgets);
    column->addWidget(buildQuantityRow(line, card));
    return card;
}

QWidget* ReceiveProductsDialog::buildQuantityRow(int line, QWidget* card)
{
    // This reference stays valid because nothing is appended to lines_ while the row is being
    // built.
    LineWidgets& widgets = lines_[std::size_t(line)];
    auto* rowWidget = new QWidget(card);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* orderedCaption = new QLabel(t("Ordered", "المطلوب"), rowWidget);
    orderedCaption->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);font-size:12px;")));
    left->addWidget(orderedCaption);
    // Digits alone read as left-to-right text: keep them under their caption.
    auto* ordered = new QLabel(QString::number(quantities_.line(line).quantity), rowWidget);
    // Qt swaps left and right alignment in a right-to-left layout. AlignAbsolute turns that off,
    // so the side is named for each language.
    ordered->setAlignment(Qt::AlignAbsolute | (english_ ? Qt::AlignLeft : Qt::AlignRight));
    left->addWidget(ordered);
    left->addStretch();
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* captions = new QHBoxLayout;
    widgets.rightCaption = new QLabel(rowWidget);
    captions->addWidget(widgets.rightCaption);
    captions->addStretch();
    right->addLayout(captions);
    // Decided once, from what had been received before the dialog opened. Such a line shows a
    // plain figure and gets no buttons or field, which is why other code tests those pointers
    // first. Entering the full quantity on an open line makes it complete but keeps its field.
    if (quantities_.receivedBefore(line)) {
        widgets.rightCaption->setText(t("Received", "المستلم"));
        widgets.rightCaption->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(ink(kSuccess).name()));
        auto* done = new QHBoxLayout;
        done->addWidget(iconLabel(rowWidget, 0xe86c, kSuccess, 16));
        auto* value = new QLabel(QString::number(quantities_.line(line).receivedQuantity), rowWidget);
        value->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(ink(kSuccess).name()));
        done->addWidget(value);
        done->addStretch();
        right->addLayout(done);
    } else {
        widgets.rightCaption->setText(t("To Receive", "للاستلام"));
        widgets.rightCaption->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(ink(kSuccess).name()));
        // At least 1 here, since lines with nothing remaining took the other branch.
        auto* max = new QLabel(t("Max:", "الحد الأقصى:") + QLatin1Char(' ') + QString::number(quantities_.remaining(line)),
                               rowWidget);
        max->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);font-size:12px;")));
        captions->addWidget(max);
        auto* stepper = new QHBoxLayout;
        widgets.minus = quantityButton(rowWidget, 0xe15b, line, -1);
        // Starts with the whole remaining quantity, so saving at once receives everything still
        // open.
        widgets.field = new QLineEdit(quantities_.text(line), rowWidget);
        widgets.field->setAlignment(Qt::AlignCenter);
        widgets.field->setFixedHeight(32);
        // A small padding: the program's field padding left the 32-pixel box no room for its figure.
        widgets.field->setStyleSheet(QStringLiteral("QLineEdit{color:%1;font-weight:600;padding:2px 6px;}").arg(ink(kSuccess).name()));
        widgets.plus = quantityButton(rowWidget, 0xe145, line, 1);
        // textEdited fires for the user's typing only. With textChanged, the setText() calls in
        // onTyped() and step() would come back into this handler.
        connect(widgets.field, &QLineEdit::textEdited, this, [this, line](const QString& text) { onTyped(line, text); });
        stepper->addWidget(widgets.minus);
        stepper->addWidget(widgets.field, 1);
        stepper->addWidget(widgets.plus);
        right->addLayout(stepper);
    }
    row->addLayout(right, 1);
    return rowWidget;
}

QToolButton* ReceiveProductsDialog::quantityButton(QWidget* parent, char16_t icon, int line, int delta)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(28, 28);
    button->setIcon(MaterialIcons::icon(icon, palette().color(QPalette::Text), 16));
    // No padding: the program's tool button padding pushed the 16 px sign
    // past the 28 px box, so only a sliver of it showed.
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QToolButton{border:1px solid palette(mid);border-radius:6px;padding:0;}"
                                         "QToolButton:disabled{border-color:palette(midlight);}"));
    // The index is captured by value, so the button keeps addressing its own line after this call
    // has returned.
    connect(button, &QToolButton::clicked, this, [this, line, delta] { step(line, delta); });
    return button;
}

void ReceiveProductsDialog::onTyped(int line, const QString& text)
{
    QLineEdit* field = lines_[std::size_t(line)].field;
    const QString kept = quantities_.clampTyped(line, text);
    // Written back only when the text was altered, because setText() moves the cursor to the end
    // and drops the undo history. With 12 left, "15" is replaced by "12", while "1" typed into the
    // middle of an accepted figure leaves the cursor alone.
    if (kept != text) {
        field->setText(kept);
        field->setCursorPosition(int(kept.size()));
    }
    // Stored before refresh(), which reads quantities_ and not the field.
    quantities_.setText(line, kept);
    error_->clear();
    refresh();
}

void ReceiveProductsDialog::step(int line, int delta)
{
    const QString value = quantities_.stepped(line, delta);
    quantities_.setText(line, value);
    // The field exists whenever this runs, as the buttons are created only together with it. The
    // text is set by hand because refresh() does not touch the fields.
    lines_[std::size_t(line)].field->setText(value);
    error_->clear();
    refresh();
}

void ReceiveProductsDialog::showError(const QString& message)
{
    // The text goes in first, since refresh() decides from it whether the box is shown.
    error_->setText(message);
    refresh();
}

void ReceiveProductsDialog::refresh()
{
    // Safe to repeat: everything below is worked out again from quantities_ and error_, so callers
    // only change those two and call this.
    errorBox_->setVisible(!error_->text().isEmpty());
    ordered_->setText(QString::number(quantities_.totalOrdered()));
    before_->setText(QString::number(quantities_.totalReceivedBefore()));
    toReceive_->setText(QString::number(quantities_.totalToReceive()));
    for (int i = 0; i < quantities_.lineCount(); ++i) {
        LineWidgets& widgets = lines_[std::size_t(i)];
        const ReceiveLineState state = quantities_.state(i);
        const bool complete = state == ReceiveLineState::complete;
        widgets.badgeIcon->setVisible(complete);
        widgets.badge->setText(complete ? t("Complete", "إتمام")
                                        : state == ReceiveLineState::partial ? t("PARTIAL", "جزئي") : QString());
        // A line with nothing received and nothing entered shows no badge. One with 3 of 10 is
        // partial, and with 10 of 10 it is complete, counting what is entered now.
        widgets.badge->setVisible(state != ReceiveLineState::none);
        const QColor badge = complete ? kSuccess : kWarning;
        widgets.badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 8px;"
                                                    "font-size:11px;font-weight:600;")
                                         .arg(ink(badge, 30).name(), rgba(badge, 30)));
        // Adding 0.5 rounds to the nearest step: 1 of 3 gives 333 and 2 of 3 gives 667, where
        // plain truncation would give 666.
        widgets.bar->setValue(int(quantities_.progress(i) * 1000.0 + 0.5));
        widgets.bar->setStyleSheet(QStringLiteral("QProgressBar{background:palette(midlight);border:none;border-radius:3px;}"
                                                  "QProgressBar::chunk{background:%1;border-radius:3px;}")
                                       .arg(complete ? kSuccess.name() : kInfo.name()));
        // Scoped to the card's name, so the border does not repeat on the labels inside it.
        widgets.card->setStyleSheet(
            complete ? QStringLiteral("#lineCard{border:1.5px solid %1;border-radius:10px;}").arg(rgba(kSuccess, 128))
                     : QStringLiteral("#lineCard{border:1px solid palette(mid);border-radius:10px;}"));
        // Lines received in full before have no buttons. For the others, minus goes grey at 0 and
        // plus goes grey once the whole remaining quantity is entered.
        if (widgets.minus) widgets.minus->setEnabled(quantities_.canStepDown(i));
        if (widgets.plus) widgets.plus->setEnabled(quantities_.canStepUp(i));
    }
}

void ReceiveProductsDialog::save()
{
    // saving_ keeps a second click out while a receipt is running, and saved_ keeps one out after
    // it has succeeded, so one dialog writes at most one receipt.
    if (saving_ || saved_) return;
    // An earlier message is taken down first, so it cannot stand beside the outcome of this try.
    error_->clear();
    refresh();
    // Catches entry mistakes before the database is touched. Whether the order may still take
    // goods is checked later, against the stored row.
    if (const auto problem = quantities_.validate()) {
        showError(*problem);
        return;
    }
    saving_ = true;
    update_->setEnabled(false);
    // Becomes null if the dialog is deleted while the receipt runs; both the failure path and the
    // success path then return early.
    QPointer<ReceiveProductsDialog> self(this);
    try {
        // invoice_ still carries the figures the dialog opened with. The receipt compares them
        // with the stored ones to notice goods received elsewhere in the meantime.
        PurchaseOrderActions(db_).receive(invoice_, quantities_.newLines());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error receiving purchase order #%1").arg(invoice_.id.value_or(0)), error);
        if (!self) return;
        // Released again so the user can correct the entries and retry; what was typed is still in
        // quantities_.
        saving_ = false;
        update_->setEnabled(true);
        showError(QString::fromUtf8(error.what()));
        return;
    }
    if (!self) return;
    // Set before accept(), so a save() triggered while the dialog closes returns at once.
    saved_ = true;
    accept();
    // Runs after a successful write only; cancelling or a refused receipt never reaches it. An
    // empty callback is allowed.
    if (onSaved_) onSaved_();
}

QString ReceiveProductsDialog::badgeText(int line) const
{
    const QLabel* badge = lines_[std::size_t(line)].badge;
    // isHidden() tells whether the badge itself was hidden, so the answer also holds before the
    // dialog is on screen, when isVisible() would be false for every child.
    return badge->isHidden() ? QString() : badge->text();
}

double ReceiveProductsDialog::barValue(int line) const
{
    // Turns the bar's 0 to 1000 back into 0 to 1, rounded to three places: 2 of 3 reads 0.667.
    return lines_[std::size_t(line)].bar->value() / 1000.0;
}

QString ReceiveProductsDialog::rightCaption(int line) const
{
    return lines_[std::size_t(line)].rightCaption->text();
}

QStringList ReceiveProductsDialog::summaryTexts() const
{
    // In the order of the row: ordered, previously received, to receive.
    return {ordered_->text(), before_->text(), toReceive_->text()};
}

QString ReceiveProductsDialog::errorText() const
{
    // Follows the box and not the text alone, so a message counts only once refresh() has shown
    // it.
    return errorBox_->isHidden() ? QString() : error_->text();
}

}  // namespace orvo

#include "moc_receive_products_dialog.cpp"
