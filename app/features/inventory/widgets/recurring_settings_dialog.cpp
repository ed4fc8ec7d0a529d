/*
 * Edits the recurring setting of the product shown on a details page and hosts its price table.
 * The page's state is the single source: the switch writes to it at once, and redraw() derives the
 * card, the hint and the lower part of the body from it. That lower part is empty with the switch
 * off, a notice for a product without an id, and the price table for a stored one. Table and
 * dialog work both ways: the table asks for editing mode through a callback, and redraw() passes
 * the resulting mode back to it.
 */
#include "app/features/inventory/widgets/recurring_settings_dialog.h"

#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/inventory/widgets/recurring_prices_table.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// Builds the fixed frame once and leaves what depends on state to redraw(). The page is held by
// reference while the window is the parent, so the page must live as long as the dialog. The
// dialog deletes itself on close and therefore has to be created with new.
RecurringSettingsDialog::RecurringSettingsDialog(ProductDetailsPage& page, bool openAddPriceDialog)
    : QDialog(page.window()), page_(page), openAddPriceDialog_(openAddPriceDialog)
{
    setObjectName(QStringLiteral("recurring_settings_dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(productText("Recurring Settings", "إعدادات التكرار"));
    resize(760, 520);
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("recurring_settings_icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(36, 36);
    const QColor accent = AppTheme::current().colors.accentPurple;
    // Alpha 40 of 255 lets about 16% of the accent through, so the glyph's contrast is judged
    // against the tint laid over the dialog's background.
    const QColor tint(accent.red(), accent.green(), accent.blue(), 40);
    // The drawn repeat glyph, in the accent's shade that reads on its tint
    // (the typed arrow read 3.2:1 on the dark dialog, 4.2:1 on the light one).
    const QColor glyph = readableTone(accent, toneOver(tint, AppTheme::current().components.dialog.background));
    icon->setPixmap(MaterialIcons::icon(0xe040 /* repeat */, glyph, 20).pixmap(20, 20));
    // HexArgb keeps the alpha in the colour's name; the default format would drop it and give a
    // solid square.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    titles->addWidget(new QLabel(
        productText("Configure subscription pricing for this service", "تكوين تسعير الاشتراك لهذه الخدمة"), this));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    // Closes with the same result as "Done". Neither stores nor reverts anything, because the
    // switch has already written to the page's state.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(icon);
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 8, 0, 8);
    body_->addWidget(buildEnableCard());
    // The body holds card, gap and stretch; redraw() relies on the stretch staying last.
    body_->addSpacing(20);
    body_->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* done = new QPushButton(productText("Done", "تم"), this);
    done->setObjectName(QStringLiteral("recurring_settings_done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);
    // Must come last, as it uses the card, the hint and the body layout created above.
    redraw();
}

// Creates the card with its switch; redraw() supplies the hint's text and the card's colours.
QWidget* RecurringSettingsDialog::buildEnableCard()
{
    enableCard_ = new QFrame(this);
    enableCard_->setObjectName(QStringLiteral("recurring_enable_card"));
    auto* row = new QHBoxLayout(enableCard_);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(productText("Enable Recurring", "تفعيل التكرار"), enableCard_);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    switchHint_ = new QLabel(enableCard_);
    texts->addWidget(title);
    texts->addWidget(switchHint_);
    switch_ = new ToggleSwitch(enableCard_);
    switch_->setObjectName(QStringLiteral("recurring_switch"));
    // Set before the connection below, so showing the current value does not run switchChanged()
    // and put the page into editing mode.
    switch_->setChecked(page_.state().isRecurring_);
    connect(switch_, &QCheckBox::toggled, this, &RecurringSettingsDialog::switchChanged);
    row->addLayout(texts, 1);
    row->addWidget(switch_);
    return enableCard_;
}

// Stands in for the price table while the product has no id, since plans are stored under a
// product id.
QWidget* RecurringSettingsDialog::buildSaveFirstNotice()
{
    auto* notice = new QWidget(this);
    notice->setObjectName(QStringLiteral("recurring_save_first"));
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(productText("Recurring Prices", "أسعار التكرار"), notice);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* box = new QFrame(notice);
    box->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(box);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("recurring_save_icon"));
    icon->setAlignment(Qt::AlignCenter);
    // The pixmap is set only in this callback, which reads the current theme and the label's pixel
    // ratio each time it runs.
    ThemeChange::follow(icon, [icon] {
        icon->setPixmap(MaterialIcons::pixmap(0xe161 /* save */, AppTheme::current().colors.textSecondary, 48,
                                              icon->devicePixelRatioF()));
    });
    inner->addWidget(icon);
    for (const QString& text :
         {productText("Save product to add recurring prices", "احفظ المنتج لإضافة أسعار التكرار"),
          productText("The product must be saved before you can configure pricing",
                      "يجب حفظ المنتج قبل أن تتمكن من تكوين التسعير")}) {
        auto* line = new QLabel(text, box);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        inner->addWidget(line);
    }
    column->addWidget(box);
    return notice;
}

// Flipping the switch counts as an edit, so the page enters editing mode first. The flag is
// written after that call, so nothing the call does to the state can override it; the page and
// this dialog are then brought up to date.
void RecurringSettingsDialog::switchChanged(bool on)
{
    if (!page_.state().isEditing_) page_.enableEditing();
    page_.state().isRecurring_ = on;
    page_.refresh();
    redraw();
}

// Brings the dialog in line with the page's state and can be called repeatedly: an existing table
// or notice that still fits is kept, not rebuilt.
void RecurringSettingsDialog::redraw()
{
    const ProductDetailsState& s = page_.state();
    const bool on = s.isRecurring_;
    switchHint_->setText(on ? productText("This service can be sold as a subscription", "يمكن بيع هذه الخدمة كاشتراك")
                            : productText("Enable to configure subscription pricing", "فعّل لتكوين تسعير الاشتراك"));
    const QColor accent = AppTheme::current().colors.accentPurple;
    enableCard_->setStyleSheet(
        on ? QStringLiteral("#recurring_enable_card { background: %1; border: 1px solid %2; border-radius: 10px; }")
                 .arg(QColor(accent.red(), accent.green(), accent.blue(), 28).name(QColor::HexArgb), accent.name())
           : QStringLiteral("#recurring_enable_card { border: 1px solid %1; border-radius: 10px; }")
                 .arg(AppTheme::current().colors.border.name()));
    const bool saved = !s.currentProduct_.id.isEmpty();
    // Turning the switch off drops the table; on again, a fresh one loads.
    if (!on || !saved) delete table_;
    // Together with the line above: on and stored keeps the table, on and not stored keeps the
    // notice, off keeps neither.
    if (!on || saved) delete notice_;
    if (!on) return;
    // Taken after the deletions, because a deleted widget also leaves the layout. With card, gap
    // and stretch the count is 3, so the new widget goes in at index 2.
    const int at = body_->count() - 1;  // before the stretch
    if (saved && !table_) {
        // The named fields must stay in the order in which the struct declares them.
        table_ = new RecurringPricesTable(
            page_.database(),
            {.productId = s.currentProduct_.id,
             .isEditing = s.isEditing_,
             .onEnableEditing =
                 [this] {
                     // Runs inside the table's own add, edit or delete call. A redraw() that
                     // dropped the table here would destroy it in the middle of that call.
                     page_.enableEditing();
                     redraw();
                 },
             .openAddPriceDialog = openAddPriceDialog_},
            this);
        table_->setMinimumHeight(240);
        body_->insertWidget(at, table_, 1);
    } else if (!saved && !notice_) {
        notice_ = buildSaveFirstNotice();
        body_->insertWidget(at, notice_);
    }
    // The table copied the mode when it was made, so a kept table has to be told when the page has
    // since entered editing.
    if (table_) table_->setEditing(s.isEditing_);
}

}  // namespace orvo

#include "moc_recurring_settings_dialog.cpp"
