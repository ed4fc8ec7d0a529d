/*
 * Builds two dialogs entirely in their constructors, from data the caller has already loaded;
 * nothing here reads the database. The picker shows either a centred message or a scrolling list
 * of floors, sections and table cards, depending on whether the plan holds a table. Picks in the
 * list and the footer's Manage button go through choose(), which stores the value and accepts,
 * while the empty state's button sets a flag and rejects. The caller therefore reads choice() and
 * manageAsked() once the dialog has finished. The change dialog keeps no state of its own: its
 * answer is the dialog's result code.
 */
#include "app/features/pos/widgets/table_dialogs.h"

#include "app/features/pos/services/table_assignments.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/tables_grid_icon.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace orvo {

namespace {

// Flows cards left to right (right to left in Arabic), wrapping at `perRow`.
QWidget* tableCardRows(const std::vector<QWidget*>& cards, int perRow, QWidget* parent)
{
    // Qt has no wrapping layout of its own, so the wrap is made from one horizontal layout per
    // row, stacked in a vertical one. `perRow` must be above zero because it is a divisor. An
    // empty list gives an empty box.
    auto* box = new QWidget(parent);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    QHBoxLayout* row = nullptr;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Index 0 meets this condition too, so `row` is set before the first card is added. With 9
        // cards and 4 per row, rows open at 0, 4 and 8 and hold 4, 4 and 1 cards.
        if (i % std::size_t(perRow) == 0) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            rows->addLayout(row);
        }
        row->addWidget(cards[i]);
        // The stretch closes a row, full or short, and takes up the spare width, so cards are
        // packed at the reading side instead of being spread over it. With 6 cards at 4 per row it
        // is added after indexes 3 and 5.
        if (i + 1 == cards.size() || (i + 1) % std::size_t(perRow) == 0) row->addStretch(1);
    }
    return box;
}

}  // namespace

TablePickerDialog::TablePickerDialog(const RestaurantFloorPlan& plan, const std::optional<QString>& currentTableId,
                                     bool canManage, QWidget* parent)
    : QDialog(parent)
{
    auto* column = tillDialogColumn(this, QStringLiteral("tablePickerDialog"), tillText("Table", "طاولة"));
    // The count of tables decides, not the floors: a plan with floors and sections but no table
    // yet also gets the empty page.
    if (plan.tableCount == 0) {
        buildEmpty(column, plan, canManage);
    } else {
        buildList(column, plan, currentTableId);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // Offered under the list only, since the empty page carries its own manage button; the two
    // never appear together.
    if (canManage && plan.tableCount > 0) {
        auto* manage = dialogButton(tillText("Manage", "إدارة"), QStringLiteral("tablePickerManage"), this,
                                    QStringLiteral("text"));
        // The marker travels as an ordinary choice, so the caller must compare against it before
        // treating the choice as a table id.
        connect(manage, &QPushButton::clicked, this, [this] { choose(QString::fromLatin1(TableAssignments::kManage)); });
        actions->addWidget(manage);
    }
    actions->addWidget(dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("tablePickerCancel"), this));
    column->addLayout(actions);
}

void TablePickerDialog::buildEmpty(QVBoxLayout* column, const RestaurantFloorPlan& plan, bool canManage)
{
    const ThemeData& theme = AppTheme::current();
    auto* area = new QWidget(this);
    // The same size as the list's scroll area, so the dialog's content takes equal room whether or
    // not there are tables.
    area->setFixedSize(320, 400);
    auto* inner = new QVBoxLayout(area);
    // This stretch and the one after the last widget share the spare height, which keeps the icon,
    // message and button centred vertically.
    inner->addStretch(1);
    auto* icon = new QLabel(area);
    icon->setObjectName(QStringLiteral("tablePickerEmptyIcon"));
    icon->setPixmap(TablesGridIcon::pixmap(48, theme.colors.textSecondary, layoutDirection(), devicePixelRatioF()));
    inner->addWidget(icon, 0, Qt::AlignHCenter);
    // The two messages tell the missing step apart: no floor at all, or floors that have no tables
    // yet.
    auto* message = new QLabel(plan.floors.empty()
                                   ? tillText("No floors yet. Add your first floor to get started.",
                                              "لا توجد طوابق بعد. أضف أول طابق للبدء.")
                                   : tillText("No tables yet. Add tables to your floors and sections.",
                                              "لا توجد طاولات بعد. أضف طاولات إلى الطوابق والأقسام."),
                               area);
    message->setObjectName(QStringLiteral("tablePickerEmpty"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    inner->addWidget(message);
    if (canManage) {
        // "&" would mark a mnemonic and draw as "floors _tables".
        auto* manage = new QPushButton(literalAmpersands(tillText("Manage floors & tables", "إدارة الطوابق والطاولات")), area);
        manage->setObjectName(QStringLiteral("tablePickerManageFloors"));
        // Inside a QDialog push buttons are auto-default, so Enter could otherwise press this one
        // and leave the picker.
        manage->setAutoDefault(false);
        connect(manage, &QPushButton::clicked, this, [this] {
            // Set before reject(), which emits the dialog's finished signal at once: a handler on
            // it must already see the flag. `choice_` stays empty on this path, so the flag is the
            // only thing that tells it from a cancel.
            manageAsked_ = true;
            reject();
        });
        inner->addWidget(manage, 0, Qt::AlignHCenter);
    }
    inner->addStretch(1);
    column->addWidget(area);
}

void TablePickerDialog::buildList(QVBoxLayout* column, const RestaurantFloorPlan& plan,
                                  const std::optional<QString>& current)
{
    const ThemeData& theme = AppTheme::current();
    auto* scroll = new QScrollArea(this);
    scroll->setFixedSize(320, 400);
    // Lets the list take the viewport's width; only the height then needs scrolling when there are
    // many floors.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(6);

    // A tab without a table is a walk-in, so an empty `current` highlights this row and a table id
    // highlights that table's card instead.
    const bool walkInSelected = !current.has_value();
    auto* walkIn = new QPushButton(MaterialIcons::icon(till_icon::walkIn, walkInSelected ? theme.scheme.primary
                                                                                   : theme.colors.textSecondary, 20),
                                   tillText("Walk-in Customer", "عميل زائر"), list);
    walkIn->setObjectName(QStringLiteral("tablePickerWalkIn"));
    walkIn->setProperty("variant", QStringLiteral("text"));
    walkIn->setCheckable(true);
    walkIn->setChecked(walkInSelected);
    walkIn->setStyleSheet(QStringLiteral("text-align: left; font-weight: %1;").arg(walkInSelected ? 700 : 400));
    // Walk-in is sent as a marker and not as an empty choice, because an empty choice means the
    // picker was dismissed and the tab keeps its table.
    connect(walkIn, &QPushButton::clicked, this, [this] { choose(QString::fromLatin1(TableAssignments::kWalkIn)); });
    rows->addWidget(walkIn);
    // 1 px in the theme's divider colour (a plain frame line is black in every theme).
    auto* divider = new QFrame(list);
    divider->setObjectName(QStringLiteral("tablePickerDivider"));
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    rows->addWidget(divider);

    QColor tint = theme.scheme.primary;
    // The faint tint serves both the floor bands and the cards that are not current; the stronger
    // one below marks the current card alone.
    tint.setAlphaF(0.08);
    QColor selected = theme.scheme.primary;
    selected.setAlphaF(0.28);
    for (const db::Floor& floor : plan.floors) {
        // A heading, not a control: a disabled button would dim the name
        // below reading on its tint.
        auto* band = new QFrame(list);
        band->setObjectName(QStringLiteral("tablePickerFloor"));
        band->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background and radius off the labels inside the band. The
        // colour is written as #AARRGGBB because the plain name() drops the alpha and would paint
        // the band in solid primary.
        band->setStyleSheet(QStringLiteral("#tablePickerFloor { background: %1; border-radius: 8px; }")
                                .arg(tint.name(QColor::HexArgb)));
        auto* bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(12, 8, 12, 8);
        bandRow->setSpacing(8);
        auto* layers = new QLabel(band);
        layers->setPixmap(MaterialIcons::icon(till_icon::layers, theme.scheme.primary, 18).pixmap(18, 18));
        auto* floorName = new QLabel(floor.name, band);
        floorName->setObjectName(QStringLiteral("tablePickerFloorName"));
        // Shown as typed: a floor name that happens to contain tags is not rendered as rich text.
        floorName->setTextFormat(Qt::PlainText);
        floorName->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent;")
                                     .arg(theme.scheme.onSurface.name()));
        // The name beside its icon: a Latin name given the row's width ran to
        // its far end on an Arabic page.
        bandRow->addWidget(layers);
        bandRow->addWidget(floorName);
        bandRow->addStretch(1);
        rows->addWidget(band);
        // value() gives an empty list for a floor without an entry, so such a floor shows its band
        // and nothing beneath it.
        for (const db::Section& section : plan.sectionsByFloor.value(floor.id)) {
            auto* name = new QLabel(section.name, list);
            name->setObjectName(QStringLiteral("tablePickerSection"));
            // On the reading side whatever script the name is in.
            name->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                               (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
            name->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme.colors.textSecondary.name()));
            rows->addWidget(name);
            const auto tables = plan.tablesBySection.value(section.id);
            // A section without tables keeps its heading and gets a dash, so it is seen to exist;
            // the card rows are skipped.
            if (tables.empty()) {
                auto* none = new QLabel(QStringLiteral("—"), list);
                none->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(theme.colors.textHint.name()));
                rows->addWidget(none);
                continue;
            }
            std::vector<QWidget*> cards;
            for (const db::RestaurantTable& table : tables) {
                // A table named T5 for four people reads "T5" with "4p" on the line below. Both
                // values go in with one arg() call, so a name that contains "%2" is not filled in
                // by the capacity.
                auto* card = new QPushButton(literalAmpersands(QStringLiteral("%1\n%2p").arg(table.name, QString::number(table.capacity))), list);
                card->setObjectName(QStringLiteral("tablePickerCard"));
                card->setProperty("tableId", table.id);
                card->setCursor(Qt::PointingHandCursor);
                card->setAutoDefault(false);
                card->setMinimumSize(64, 48);
                // An empty optional equals no id, so for a walk-in tab no card is marked.
                const bool isCurrent = current == table.id;
                // The primary on its own tint is darkened (lightened on a dark
                // dialog) as far as it takes to read there.
                const QColor fill = isCurrent ? selected : tint;
                const QColor ink = readableTone(isCurrent ? theme.scheme.primary : theme.scheme.onSurface,
                                                toneOver(fill, theme.components.dialog.background));
                card->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; "
                                                   "padding: 6px 10px; font-weight: %3; }")
                                        .arg(fill.name(QColor::HexArgb), ink.name())
                                        .arg(isCurrent ? 700 : 500));
                // Copied for the click handler, which runs long after the loop: `table` refers
                // into a local list that is gone once this method returns.
                const QString id = table.id;
                connect(card, &QPushButton::clicked, this, [this, id] { choose(id); });
                cards.push_back(card);
            }
            rows->addWidget(tableCardRows(cards, 4, list));
        }
    }
    // Takes the spare height, so a short list stays at the top instead of being stretched over the
    // area.
    rows->addStretch(1);
    // Done once the list has its layout and rows, as QScrollArea expects; the scroll area owns the
    // list from here on.
    scroll->setWidget(list);
    column->addWidget(scroll);
}

void TablePickerDialog::choose(const QString& value)
{
    // Stored before accept(), because closing emits the finished signal and its handler reads
    // choice().
    choice_ = value;
    accept();
}

TableChangeDialog::TableChangeDialog(const std::optional<RestaurantTableDetails>& from,
                                     const std::optional<RestaurantTableDetails>& to, QWidget* parent)
    : QDialog(parent)
{
    auto* column = tillDialogColumn(this, QStringLiteral("tableChangeDialog"), tillText("Change Table", "تغيير الطاولة"));
    setMinimumWidth(340);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    const ThemeData& theme = AppTheme::current();
    auto* line = new QLabel(tillText("This order already has items. Are you sure you want to change the table?",
                                     "يحتوي هذا الطلب على عناصر. هل أنت متأكد من تغيير الطاولة؟"),
                            this);
    line->setWordWrap(true);
    column->addWidget(line);
    // Adds its label to the column straight away, so the order of the calls below is the order on
    // screen: the old table, the arrow, the new table.
    const auto card = [this, column](const QString& text, const QColor& background, const QColor& foreground,
                                     const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        // One tint at three quarters of the colour's own opacity (a tint given
        // translucent stays as light as it was given), and the text's colour
        // darkened or lightened as far as it takes to read on it.
        QColor fill = background;
        // Scales the alpha that came in: an opaque background ends at 0.75, and the primary given
        // below at 0.2 ends at 0.15.
        fill.setAlphaF(background.alphaF() * 0.75F);
        const QColor ink = readableTone(foreground, toneOver(fill, AppTheme::current().components.dialog.background));
        label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px 12px;")
                                 .arg(fill.name(QColor::HexArgb), ink.name()));
        column->addWidget(label);
    };
    card(cardText(from, tillText("From", "من")), theme.colors.errorBackground, theme.colors.errorDark, "tableChangeFrom");
    auto* arrow = new QLabel(this);
    arrow->setPixmap(MaterialIcons::icon(till_icon::arrowDownward, theme.colors.textSecondary, 24).pixmap(24, 24));
    column->addWidget(arrow, 0, Qt::AlignHCenter);
    QColor primaryFill = theme.scheme.primary;
    primaryFill.setAlphaF(0.2);
    card(cardText(to, tillText("to", "إلى")), primaryFill, theme.scheme.primary, "tableChangeTo");
    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("tableChangeCancel"), this);
    auto* confirm = dialogButton(tillText("Confirm", "تأكيد"), QStringLiteral("tableChangeConfirm"), this);
    // Only this button is wired here to accept; the caller moves the tab on an accepted result and
    // on no other.
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    addDialogActions(column, {cancel, confirm});
}

// Gives rich text, so the label and the names are escaped before they go between the tags. Label
// "From" with table T5, floor Main, section Patio and capacity 4 gives a bold "From: T5" over
// "Main › Patio • 4 guests".
QString TableChangeDialog::cardText(const std::optional<RestaurantTableDetails>& details, const QString& label)
{
    // Empty details occur when the caller could not read the table; the card then shows a dash and
    // the question can still be answered.
    if (!details) return QStringLiteral("—");
    // One substitution: a name holding "%1" stays as written.
    return QStringLiteral("<b>%1: %2</b><br>%3 › %4 • %5 %6")
        .arg(label.toHtmlEscaped(), details->name.toHtmlEscaped(), details->floor.toHtmlEscaped(),
             details->section.toHtmlEscaped(), QString::number(details->capacity),
             tillText("Guests", "الضيوف").toLower());
}

}  // namespace orvo

#include "moc_table_dialogs.cpp"
