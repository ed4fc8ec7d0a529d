/*
 * Offers two checkable buttons as cards and keeps the chosen format in selectedFormat_, the one
 * state behind their look. A click goes through select(), which stores the format and lets
 * renderCards() restyle both cards, so exactly one appears chosen. Clicking a card does not close
 * the dialog; the confirm button does. showFormatSelectionDialog() wraps this for callers and
 * reports the outcome through a callback.
 */
#include "app/features/table_export/widgets/format_selection_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"
#include "app/l10n/app_localizations.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {
// Each accent is stored on its card as a property, from which renderCards() derives the border,
// text, tint and check mark colours.
const QString kExcelAccent = QStringLiteral("#1B7F3B");
const QString kCsvAccent = QStringLiteral("#1565C0");
}  // namespace

FormatSelectionDialog::FormatSelectionDialog(QWidget* parent, const QString& title, const QString& subtitle)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formatSelectionDialog"));
    setWindowTitle(title);
    setModal(true);
    // A dialog is a window, and Qt does not pass a parent's layout direction on to child windows,
    // so it is copied by hand.
    if (parent) setLayoutDirection(parent->layoutDirection());
    // The cards and buttons speak the active language, whatever direction the caller lays out in.
    const bool arabic = AppLocalizations::of(parent).localeName() == QLatin1String("ar");
    const auto tr2 = [arabic](const char* english, const char* arabicText) {
        return QString::fromUtf8(arabic ? arabicText : english);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(heading);
    auto* sub = new QLabel(subtitle, this);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(mutedTextColor()));
    column->addWidget(sub);
    excelCard_ = makeCard(FileFormat::excel, QStringLiteral("Excel (.xlsx)"),
                          tr2("Microsoft Excel format with multiple sheets", "تنسيق Microsoft Excel بأوراق متعددة"),
                          kExcelAccent);
    csvCard_ = makeCard(FileFormat::csv, QStringLiteral("CSV (.csv)"),
                        tr2("Comma-separated values format", "تنسيق القيم المفصولة بفواصل"), kCsvAccent);
    column->addWidget(excelCard_);
    column->addWidget(csvCard_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("formatCancel"));
    // A text button beside the filled choice, as the program's other dialogs.
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(tr2("Select Format", "اختيار التنسيق"), this);
    confirm->setObjectName(QStringLiteral("formatConfirm"));
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    // makeCard() leaves a card without its style, and renderCards() reads both card pointers, so
    // this has to come after both are made.
    renderCards();
    setMinimumWidth(420);
}

QPushButton* FormatSelectionDialog::makeCard(FileFormat format, const QString& title, const QString& line,
                                             const QString& accent)
{
    auto* card = new QPushButton(this);
    card->setObjectName(format == FileFormat::excel ? QStringLiteral("excelCard") : QStringLiteral("csvCard"));
    card->setProperty("accent", accent);
    card->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused card would
    // then take Enter for itself. With this off, Enter goes to the default button, "Select
    // Format".
    card->setAutoDefault(false);
    card->setMinimumHeight(64);
    // The two-argument form of arg fills both places in one pass, so a percent sign in the title
    // is not taken for a placeholder.
    card->setText(QStringLiteral("\u25A6  %1\n      %2").arg(title, line));
    // The chosen card's check mark stands at the card's end, not after its words.
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 0, 14, 0);
    row->addStretch(1);
    auto* check = new QLabel(QStringLiteral("\u2714"), card);
    check->setObjectName(QStringLiteral("formatCheck"));
    // The label lies on top of the button and would otherwise be the target of a click on the
    // check mark; this lets the click through to the card.
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(check);
    connect(card, &QPushButton::clicked, this, [this, format] { select(format); });
    return card;
}

// Safe to call with the format already chosen, and needed then: clicking a checked card unchecks
// it by itself, and renderCards() sets it back.
void FormatSelectionDialog::select(FileFormat format)
{
    selectedFormat_ = format;
    renderCards();
}

void FormatSelectionDialog::renderCards()
{
    for (QPushButton* card : {excelCard_, csvCard_}) {
        // True when both comparisons agree. With CSV chosen, the Excel card gives true == false,
        // so it is not selected, and the CSV card gives false == false, so it is.
        const bool selected = (card == excelCard_) == (selectedFormat_ == FileFormat::excel);
        const QString accent = card->property("accent").toString();
        card->setChecked(selected);
        const QColor c(accent);
        // Both check labels share one object name; searching from the card finds its own.
        auto* check = card->findChild<QLabel*>(QStringLiteral("formatCheck"));
        check->setVisible(selected);
        check->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none; font-size: 16px;").arg(readableOnDialog(c)));
        // A faint wash of the accent: #1B7F3B becomes rgba(27, 127, 59, 0.08). The text and border
        // use the accent passed through readableOnDialog instead.
        const QString tint = QStringLiteral("rgba(%1, %2, %3, 0.08)").arg(c.red()).arg(c.green()).arg(c.blue());
        card->setStyleSheet(
            selected ? QStringLiteral("QPushButton { text-align: left; padding: 10px; border: 2px solid %1; "
                                      "border-radius: 8px; background: %2; color: %1; font-weight: 600; }")
                           .arg(readableOnDialog(c), tint)
                     : QStringLiteral("QPushButton { text-align: left; padding: 10px; border: 1px solid #D1D5DB; "
                                      "border-radius: 8px; background: transparent; color: %1; }")
                           .arg(mutedTextColor()));
    }
}

void showFormatSelectionDialog(QWidget* context, const QString& title, const QString& subtitle,
                               std::function<void(std::optional<FileFormat>)> chosen)
{
    auto* dialog = new FormatSelectionDialog(context ? context->window() : nullptr, title, subtitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        // selectedFormat() holds a value even when the user chose nothing, so the result decides
        // whether it is passed on. The dialog still exists here, as its deletion waits for the
        // event loop.
        chosen(result == QDialog::Accepted ? std::optional<FileFormat>(dialog->selectedFormat()) : std::nullopt);
    });
    dialog->open();
}

}  // namespace orvo
