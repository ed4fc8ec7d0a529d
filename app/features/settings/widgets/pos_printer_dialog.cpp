/*
 * Lays out one button per printer in a scroll area, or a short note when the list is empty, above
 * a Refresh and a Cancel button. The printers and the theme are read once in the constructor, so a
 * new list needs a new dialog. Each way out closes the dialog first: a printer accepts it and then
 * emits printerChosen, Refresh rejects it and then emits refreshRequested, and Cancel only rejects
 * it.
 */
#include "app/features/settings/widgets/pos_printer_dialog.h"

#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

QLabel* iconLabel(char16_t icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(MaterialIcons::pixmap(icon, color, size));
    return label;
}
}  // namespace

// The list is only read during construction. An empty currentName means that no printer is marked
// as current.
PosPrinterDialog::PosPrinterDialog(const std::vector<SystemPrinter>& printers, const std::optional<QString>& currentName,
                                   QWidget* parent)
    : QDialog(parent)
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("posPrinterDialog"));
    setWindowTitle(QStringLiteral("Select Default Printer"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(iconLabel(SettingsIcons::print, theme.scheme.primary, 24, this));
    auto* heading = makeHeading(QStringLiteral("Select Default Printer"), 18, this);
    title->addWidget(heading, 1);
    column->addLayout(title);
    // With no printers entries() stays empty, but Refresh and Cancel are still offered, so the
    // user can search again.
    if (printers.empty()) {
        auto* icon = iconLabel(SettingsIcons::printDisabled, theme.colors.textSecondary, 48, this);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        for (const char* text : {"No printers found", "Make sure your printer is connected and turned on"}) {
            auto* label = new QLabel(QString::fromLatin1(text), this);
            label->setAlignment(Qt::AlignCenter);
            label->setObjectName(QStringLiteral("printerDialogNote"));
            TextLook::apply(label, 13, QFont::Normal, theme.colors.textSecondary);
            column->addWidget(label);
        }
    } else {
        auto* list = new QWidget(this);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const SystemPrinter& printer : printers) {
            // The name is the only key: it must match exactly, case included, and a current
            // printer missing from the list marks no entry. entry() makes the button a child of
            // the dialog, and adding it here moves it into the list.
            rows->addWidget(entry(printer, currentName && *currentName == printer.name));
        }
        // Takes the spare height, so that a short list stays at the top and its buttons are not
        // spread apart.
        rows->addStretch(1);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        // Counts 60 pixels per entry plus 8, up to 320: two printers ask for 128, five for 308,
        // and six would need 368 but get 320 and scroll.
        scroll->setMinimumHeight(std::min<int>(320, int(printers.size()) * 60 + 8));
        column->addWidget(scroll, 1);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    refresh_ = new QPushButton(QIcon(MaterialIcons::pixmap(SettingsIcons::refresh, theme.scheme.primary, 18)), QStringLiteral("Refresh"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Text buttons: the primary refresh icon would vanish on a filled one.
    refresh_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    actions->addWidget(refresh_);
    actions->addWidget(cancel_);
    column->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is already rejected when the signal goes out, so a slot that opens a new one does
    // not stack it on this one. A caller that looks at the dialog's result sees the same as after
    // Cancel and has to tell them apart by the signal.
    connect(refresh_, &QPushButton::clicked, this, [this] {
        reject();
        emit refreshRequested();
    });
}

// Builds the button as an empty push button with a row of labels laid inside it: icon, name with
// an optional second line, and a check mark on the current one.
QWidget* PosPrinterDialog::entry(const SystemPrinter& printer, bool current)
{
    const ThemeData& theme = AppTheme::current();
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("printerEntry"));
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text, which is empty here, and not from the
    // layout inside it; this height makes room for the two lines.
    button->setMinimumHeight(56);
    QColor tint = theme.scheme.primary;
    // The current entry wears the stronger tint all the time, hovered or not; the others are
    // transparent and show the weaker one only under the pointer.
    tint.setAlpha(current ? 28 : 14);
    // The tint is written with HexArgb because a plain name() would drop its alpha and fill the
    // button with solid colour. The selectors need the object name set above.
    button->setStyleSheet(QStringLiteral("QPushButton#printerEntry { background:%1; border:1px solid %2; border-radius:8px; }"
                                         "QPushButton#printerEntry:hover { background:%3; }")
                              .arg(current ? tint.name(QColor::HexArgb) : QStringLiteral("transparent"),
                                   current ? theme.scheme.primary.name() : theme.colors.border.name(),
                                   tint.name(QColor::HexArgb)));
    // The labels do not handle mouse presses, so a click on the icon or the text still reaches the
    // button.
    auto* row = new QHBoxLayout(button);
    const QColor tone = current ? theme.scheme.primary : theme.scheme.onSurface;
    row->addWidget(iconLabel(SettingsIcons::print, current ? theme.scheme.primary : theme.colors.textSecondary, 22, button));
    auto* texts = new QVBoxLayout;
    // Own sheets: the button's sheet would otherwise give the labels its text colour.
    const auto ink = [](QLabel* label, const QColor& color, int size, int weight) {
        label->setStyleSheet(QStringLiteral("color:%1; font-size:%2px; font-weight:%3; background:transparent; border:none;")
                                 .arg(color.name())
                                 .arg(size)
                                 .arg(weight));
    };
    auto* name = new QLabel(printer.name, button);
    name->setTextFormat(Qt::PlainText);  // as the print server names it
    ink(name, tone, 14, current ? 600 : 400);
    texts->addWidget(name);
    if (printer.isDefault) {
        auto* subtitle = new QLabel(QStringLiteral("System default"), button);
        subtitle->setObjectName(QStringLiteral("systemDefault"));
        ink(subtitle, theme.colors.textSecondary, 12, 400);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (current) row->addWidget(iconLabel(SettingsIcons::check, theme.scheme.primary, 22, button));
    // The button has no text of its own, so a screen reader would otherwise have no name to read.
    button->setAccessibleName(printer.name);
    button->setProperty("current", current);
    // The printer is captured by copy, because the caller's list may be gone by the time of the
    // click.
    connect(button, &QPushButton::clicked, this, [this, printer] {
        accept();
        emit printerChosen(printer);
    });
    // The constructor calls this once per printer in order, so the index here matches the index in
    // its list.
    entries_.append(button);
    return button;
}

}  // namespace orvo

#include "moc_pos_printer_dialog.cpp"
