/*
 * Builds the tables screen from a header row and a stack of three pages: a loading note, a
 * scrolling list of floor cards, and the floor plan. The controller holds the plan, and each
 * finished load rebuilds header and body from it, so widgets here are thrown away and made again
 * rather than updated. Clicks lead to dialogs, the detail panel or the controller. The host steers
 * the screen through the options: which header buttons exist, who owns the view mode, and where
 * the open tab counts come from. Replaced widgets are deleted late, since a rebuild may start
 * inside one of their own signals.
 */
#include "app/features/restaurant/pages/tables_management_content.h"

#include "app/data/app_database.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/features/restaurant/pages/floor_plan_view.h"
#include "app/features/restaurant/pages/muted_text.h"
#include "app/features/restaurant/pages/table_dialogs.h"
#include "app/features/restaurant/pages/tables_screen_buttons.h"
#include "app/widgets/flow_layout.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/models/invoice.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/tables_grid_icon.h"
#include "app/widgets/scroll_content_swap.h"

#include <QDialog>
#include <QFrame>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

using tables_text::pick;
using Action = TableDetailPanel::Action;
using namespace tables_look;

namespace {

// A label of a name or a dash starts on the reading side: a label takes the
// direction of its own text, so a Latin floor name or a lone dash would sit
// on the left of an Arabic page.
void alignToReadingStart(QLabel* label)
{
    // AlignAbsolute stops Qt from mirroring left and right by the label's direction, so the side
    // chosen here is the side shown.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (tables_text::arabic() ? Qt::AlignRight : Qt::AlignLeft));
}

QLabel* emptyDash(QWidget* parent)
{
    auto* dash = new QLabel(QStringLiteral("—"), parent);
    dash->setObjectName(QStringLiteral("emptyDash"));
    tables_look::setMuted(dash, QStringLiteral("font-size: 12pt;"));
    alignToReadingStart(dash);
    return dash;
}


// The list has its own palette: occupied is orange and reserved blue here, while the plan's tiles
// use red and amber. Unknown statuses fall back to green in both. The single hex number is read as
// RGB and gives an opaque colour.
QColor chipDot(const QString& status)
{
    if (status == QLatin1String("occupied")) return QColor(0xFF9800);
    if (status == QLatin1String("reserved")) return QColor(0x2196F3);
    if (status == QLatin1String("billing")) return QColor(0x9C27B0);
    return QColor(0x4CAF50);
}

// The primary colour at 14 % (25 % when dark) laid over the surface, as one opaque colour.
QColor chipBackground()
{
    const ThemeData& theme = AppTheme::current();
    const double share = theme.isDark() ? 0.25 : 0.14;
    const QColor over = theme.scheme.primary;
    const QColor under = theme.scheme.surfaceContainerHighest();
    // Blends one channel and adds 0.5 so that the cut to int rounds to the nearest value. With a
    // share of 0.25, 200 over 40 gives 40 + 40 + 0.5, cut to 80; the formula also holds when the
    // upper channel is the darker one.
    auto mix = [share](int a, int b) { return int(b + (a - b) * share + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Hidden now, deleted once control is back in the event loop: the button
// being clicked may be among them.
void dropWidgetLater(QWidget* widget)
{
    // Null is normal here: spacers in the header row have no widget, and there is no floor plan
    // before the first one is built.
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

// The widest a table's name is drawn on its list chip; a narrow till panel still fits it.
constexpr int kMaxChipNameWidth = 220;

}  // namespace

TablesManagementContent::TablesManagementContent(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                                 TablesManagementOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    // Set before the children are made; they inherit the direction, and the rows mirror themselves
    // by it.
    setLayoutDirection(tables_text::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    controller_ = new TablesManagementController(db_, TablesSelection::current(), settings, {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("tablesHeader"));
    headerRow_ = new QHBoxLayout(header_);
    headerRow_->setContentsMargins(8, 4, 8, 4);
    column->addWidget(header_);
    stack_ = new QStackedWidget(this);
    loading_ = new QLabel(pick("Loading…", "جارٍ التحميل…"), stack_);
    loading_->setAlignment(Qt::AlignCenter);
    list_ = new QScrollArea(stack_);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    planHost_ = new QWidget(stack_);
    planHost_->setObjectName(QStringLiteral("planHost"));
    auto* planColumn = new QVBoxLayout(planHost_);
    planColumn->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(loading_);
    stack_->addWidget(list_);
    stack_->addWidget(planHost_);
    column->addWidget(stack_, 1);
    // The loading note appears for a slow first load alone. On a later reload the page already
    // showing stays, so the screen does not flash.
    connect(controller_, &TablesManagementController::loadingChanged, this, [this](bool slow) {
        if (slow && !controller_->hasLoaded()) stack_->setCurrentWidget(loading_);
    });
    // Both parts depend on the plan just loaded: the header shows its switch and add button by
    // whether floors exist, the body draws the floors themselves.
    connect(controller_, &TablesManagementController::loaded, this, [this] {
        rebuildHeader();
        rebuildBody();
    });
    // The list page stands empty until the first load ends, so a quick load never shows the
    // loading note.
    stack_->setCurrentWidget(list_);
    rebuildHeader();
    // Comes last: by now both signals are connected and the header and stack they touch exist,
    // even if the controller were to answer at once.
    controller_->start();
}

void TablesManagementContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header's layout depends on width alone, so a change of height costs no rebuild.
    // rebuildHeader() records the width it used, which ends the comparison until the next real
    // change.
    if (event->size().width() != headerWidth_) rebuildHeader();
}

// Compares the host's current counts with the ones last drawn and rebuilds only on a difference.
// Before the first load there is nothing to refresh, as the loaded signal will build the body
// anyway. rebuildBody() fetches the counts again and stores them.
void TablesManagementContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from the till: its tabs may hold other tables now.
    if (options_.openTabCountsSource && controller_->hasLoaded() &&
        options_.openTabCountsSource() != options_.openTabCounts) {
        rebuildBody();
    }
}

// The refresh key reloads only while the list page is up; on the plan or the loading note it goes
// to the base class like any other key.
void TablesManagementContent::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Refresh) && stack_->currentWidget() == list_) {
        controller_->load();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Empties the row and fills it again from the width, the plan and the options. At 420 pixels the
// add button and the switch lose their words; at 340 the add button is left out as well.
void TablesManagementContent::rebuildHeader()
{
    headerWidth_ = width();
    // takeAt() hands the item over to the caller, so it is deleted here, after its widget has been
    // read from it. The widget is a separate object and goes later.
    while (QLayoutItem* item = headerRow_->takeAt(0)) {
        dropWidgetLater(item->widget());
        delete item;
    }
    const bool compact = headerWidth_ < 500;
    const bool narrow = headerWidth_ < 360;
    const bool hasFloors = !controller_->plan().floors.empty();
    // Any host that can close the screen gets a control for it.
    if (options_.onClose) {
        auto* close = toolButton(header_, QString(), pick("Close", "إغلاق"), "close");
        setGlyph(close, kCloseGlyph, 20);
        connect(close, &QToolButton::clicked, this, [this] { options_.onClose(); });
        headerRow_->addWidget(close);
    } else {
        headerRow_->addSpacing(8);
    }
    auto* title = new QLabel(pick("Tables", "الطاولات"), header_);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13pt;"));
    headerRow_->addWidget(title);
    headerRow_->addStretch();
    // The full page has no switch: it shows the floor plan.
    if (hasFloors && options_.embedded) {
        addViewModeSwitch(compact);
        headerRow_->addStretch();
    }
    if (!narrow && hasFloors) {
        auto* add = toolButton(header_, compact ? QString() : pick("Add floor", "إضافة طابق"), pick("Add floor", "إضافة طابق"),
                               "addFloor");
        setGlyph(add, kAddGlyph, 18);
        add->setProperty("iconOnly", compact);
        connect(add, &QToolButton::clicked, this, &TablesManagementContent::showAddFloorDialog);
        headerRow_->addWidget(add);
    } else if (!narrow) {
        // Without floors the empty state in the body offers the add button, so the header just
        // keeps a gap.
        headerRow_->addSpacing(48);
    }
    if (options_.openOrderDisplay) {
        const QString words = pick("Open order display", "فتح عرض الطلبات");
        auto* display = toolButton(header_, pick("Order display", "عرض الطلبات"), words,
                                   "openOrderDisplay");
        display->setAccessibleName(words);
        connect(display, &QToolButton::clicked, this, [this] { options_.openOrderDisplay(this); });
        headerRow_->addWidget(display);
    }
    if (options_.onToggleExpand) {
        auto* expand = toolButton(header_, QString(), options_.isExpanded ? pick("Collapse", "طي") : pick("Expand", "توسيع"),
                                  "expand");
        setGlyph(expand, options_.isExpanded ? kFullscreenExitGlyph : kFullscreenGlyph, 20);
        connect(expand, &QToolButton::clicked, this, [this] { options_.onToggleExpand(); });
        headerRow_->addWidget(expand);
    }
    // Shown now rather than at the next event-loop turn, so the header is never blank.
    for (QWidget* child : header_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->show();
}

// A full page is fixed to the plan. When embedded, a mode given by the host wins, and
// localViewMode_ counts only if the host gave none.
TablesViewMode TablesManagementContent::viewMode() const
{
    if (!options_.embedded) return TablesViewMode::floorPlan;
    return options_.viewMode.value_or(localViewMode_);
}

void TablesManagementContent::setViewMode(TablesViewMode mode)
{
    // With a callback the host owns the mode: it is told of the wish, and neither the local mode
    // nor the widgets are changed here.
    if (options_.onViewModeChanged) return options_.onViewModeChanged(mode);
    localViewMode_ = mode;
    rebuildHeader();
    rebuildBody();
}

// The flag lives here and not in the view, because the view is replaced on each rebuild; edit mode
// thus survives a reload. Only the plan is rebuilt, with the tab counts last fetched.
void TablesManagementContent::toggleEditMode()
{
    editMode_ = !editMode_;
    rebuildFloorPlan();
}

void TablesManagementContent::addViewModeSwitch(bool compact)
{
    const std::pair<TablesViewMode, char16_t> segments[] = {{TablesViewMode::list, kListGlyph},
                                                            {TablesViewMode::floorPlan, kGridGlyph}};
    auto* box = new QWidget(header_);
    box->setObjectName(QStringLiteral("viewModeSwitch"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const auto& [mode, icon] : segments) {
        const QString label =
            mode == TablesViewMode::list ? pick("List view", "عرض القائمة") : pick("Floor plan", "مخطط الطابق");
        const bool selected = viewMode() == mode;
        auto* segment = toolButton(box, compact ? QString() : label, compact ? label : QString(),
                                   mode == TablesViewMode::list ? "listSegment" : "floorPlanSegment");
        setGlyph(segment, icon, 18);
        segment->setCheckable(true);
        segment->setChecked(selected);
        segment->setStyleSheet(QStringLiteral("QToolButton { padding: 4px 10px; border-radius: 14px; background: %1; }")
                                   .arg(selected ? QStringLiteral("rgba(103,80,164,0.18)") : QStringLiteral("transparent")));
        // A click on a checkable button flips its check mark before this runs. Clicking the
        // segment already selected would leave it unchecked, so the header is rebuilt to restore
        // the mark. The mode is captured by an explicit copy, as a structured binding cannot be
        // captured plainly in C++17.
        connect(segment, &QToolButton::clicked, this, [this, mode = mode] {
            if (viewMode() != mode) setViewMode(mode);
            else rebuildHeader();
        });
        row->addWidget(segment);
    }
    headerRow_->addWidget(box);
}

// Replaces the plan view and wires its hooks to this screen. The old view is only hidden at first,
// because the call may come from one of its own hooks, such as toggleEdit. The new view receives
// the counts and the edit flag at construction, so a change of either needs a new view.
void TablesManagementContent::rebuildFloorPlan()
{
    dropWidgetLater(floorPlan_);
    FloorPlanHooks hooks;
    hooks.tableTapped = [this](const db::RestaurantTable& table) { showTableDetailPanel(table); };
    hooks.editTable = [this](const db::RestaurantTable& table) { showEditTableDialog(table); };
    hooks.addSection = [this](const QString& floorId) { showAddSectionDialog(floorId); };
    hooks.addTable = [this](const QString& sectionId) { showAddTableDialog(sectionId); };
    hooks.moveTable = [this](const QString& tableId, int x, int y) {
        report(controller_->updatePosition(tableId, x, y));
    };
    hooks.toggleEdit = [this] { toggleEditMode(); };
    floorPlan_ = new FloorPlanView(*controller_, options_.openTabCounts, editMode_, std::move(hooks), planHost_);
    planHost_->layout()->addWidget(floorPlan_);
}

// Chooses the page by what the plan holds first and the view mode second: with no floors the list
// page shows the empty state, even on a full page whose mode is always the plan.
void TablesManagementContent::rebuildBody()
{
    // Fetched before anything is drawn, since chips and plan both read the stored counts. Without
    // a source, the counts given in the options stay in use.
    if (options_.openTabCountsSource) options_.openTabCounts = options_.openTabCountsSource();
    if (!controller_->plan().floors.empty() && viewMode() == TablesViewMode::floorPlan) {
        // Made anew after every load: an edit canvas starts again at zoom 1 without pan.
        rebuildFloorPlan();
        stack_->setCurrentWidget(planHost_);
        return;
    }
    dropWidgetLater(floorPlan_);
    stack_->setCurrentWidget(list_);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 80);
    column->setSpacing(12);
    if (controller_->plan().floors.empty()) {
        column->addWidget(buildEmptyState());
    } else {
        for (const db::Floor& floor : controller_->plan().floors) column->addWidget(buildFloorCard(floor));
    }
    column->addStretch();
    // Swapped in place: the old body goes once back in the event loop (a
    // floor card's own button may have asked for this), the scroll position stays.
    swapScrollContent(list_, body);
}

QWidget* TablesManagementContent::buildEmptyState()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* icon = new QLabel(box);
    // The icon and the line in the theme's secondary text colour, the line
    // shaded until it reads: a fixed mid-grey read at 3:1 on the dark page.
    const QColor muted = AppTheme::current().colors.textSecondary;
    icon->setObjectName(QStringLiteral("emptyIcon"));
    // Drawn at the screen's pixel ratio so that the 64 pixel icon stays sharp on a dense display.
    icon->setPixmap(TablesGridIcon::pixmap(64, muted, layoutDirection(), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(pick("Tables", "الطاولات"), box);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 600;"));
    auto* text = new QLabel(pick("No floors yet. Add your first floor to get started.",
                                 "لا توجد طوابق بعد. أضف أول طابق للبدء."),
                            box);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The line is shaded against the page background, while the larger icon above keeps the plain
    // muted colour.
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;")
                            .arg(readableTone(muted, AppTheme::current().pageBackground).name()));
    auto* add = new QPushButton(pick("Add floor", "إضافة طابق"), box);
    add->setObjectName(QStringLiteral("emptyAddFloor"));
    // A filled button: its glyph in the button's own label colour.
    add->setIcon(MaterialIcons::icon(kAddGlyph, AppTheme::current().scheme.onPrimary, 18));
    add->setIconSize(QSize(18, 18));
    connect(add, &QPushButton::clicked, this, &TablesManagementContent::showAddFloorDialog);
    column->addSpacing(40);
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(add, 0, Qt::AlignHCenter);
    return box;
}

// One card per floor: a title row with the add-section button, then for each section a row with
// its add-table button and a box of chips. The buttons' object names carry the id of the floor or
// section, which keeps them distinct across cards.
QWidget* TablesManagementContent::buildFloorCard(const db::Floor& floor)
{
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* layers = new QLabel(card);
    layers->setObjectName(QStringLiteral("floorIcon"));
    layers->setPixmap(MaterialIcons::pixmap(kLayersGlyph, AppTheme::current().scheme.onSurface, 20, devicePixelRatioF()));
    // Typed names are shown as typed: a name like "<b>Bar</b>" is not markup.
    auto* name = new QLabel(floor.name, card);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("floorName"));
    name->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 600;"));
    alignToReadingStart(name);
    auto* addSection = new QPushButton(pick("Add section", "إضافة قسم"), card);
    addSection->setObjectName(QStringLiteral("addSection_") + floor.id);
    setGlyph(addSection, kAddGlyph, 18);
    addSection->setFlat(true);
    // The id is copied into the handler: it runs on a later click, when the floor reference passed
    // in may no longer be valid.
    connect(addSection, &QPushButton::clicked, this, [this, id = floor.id] { showAddSectionDialog(id); });
    top->addWidget(layers);
    top->addWidget(name, 1);
    top->addWidget(addSection);
    column->addLayout(top);
    // value() returns an empty list for a floor without an entry, so a new floor shows a dash;
    // sections without tables are treated the same way below.
    const auto sections = controller_->plan().sectionsByFloor.value(floor.id);
    if (sections.empty()) column->addWidget(emptyDash(card));
    for (const db::Section& section : sections) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(section.name, card);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("background: rgba(33,150,243,0.12); border-radius: 6px; padding: 2px 8px;"));
        auto* addTable = new QPushButton(pick("Add table", "إضافة طاولة"), card);
        addTable->setObjectName(QStringLiteral("addTable_") + section.id);
        setGlyph(addTable, kAddGlyph, 16);
        addTable->setFlat(true);
        connect(addTable, &QPushButton::clicked, this, [this, id = section.id] { showAddTableDialog(id); });
        row->addWidget(label);
        row->addWidget(addTable);
        row->addStretch();
        column->addLayout(row);
        const auto tables = controller_->plan().tablesBySection.value(section.id);
        if (tables.empty()) {
            column->addWidget(emptyDash(card));
            continue;
        }
        // Chips wrap onto further lines rather than widen the card past the view.
        auto* chipBox = new QWidget(card);
        chipBox->setObjectName(QStringLiteral("chips_") + section.id);
        auto* chips = new FlowLayout(chipBox, 8);
        for (const db::RestaurantTable& table : tables) chips->addWidget(buildChip(table));
        column->addWidget(chipBox);
    }
    return card;
}

// The chip is a button without text of its own; its content is a row of labels laid on top. The
// dot takes the effective status from the controller rather than the stored field of the table.
QWidget* TablesManagementContent::buildChip(const db::RestaurantTable& table)
{
    const QString status = controller_->effectiveStatus(table);
    auto* chip = new QPushButton;
    chip->setObjectName(QStringLiteral("chip_") + table.id);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; "
                                       "border-radius: 8px; padding: 12px; text-align: left; }")
                            .arg(chipBackground().name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 6, 12, 6);
    auto* dot = new QLabel(chip);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(chipDot(status).name()));
    row->addWidget(dot);
    // A name longer than a chip is shortened there and said whole in the
    // tooltip: the chip would otherwise widen the list past its view.
    const QString name = controller_->displayName(table);
    // This font exists for measuring only. It must match the 13pt and weight 500 in the label's
    // style sheet below, or names would be shortened at the wrong width.
    QFont nameFont = chip->font();
    nameFont.setPointSize(13);
    nameFont.setWeight(QFont::Medium);
    const QString shown = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, kMaxChipNameWidth);
    auto* text = new QLabel(shown, chip);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("chipName"));
    text->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: 500; background: transparent;"));
    // The strings differ only when the name was cut, so a short name gets no tooltip. The full
    // name also goes to screen readers, as the button has no text they could read.
    if (shown != name) {
        chip->setToolTip(plainToolTip(name));
        chip->setAccessibleName(name);
    }
    row->addWidget(text);
    // The middle dot on its own: beside a number in Arabic it would swap to the number's far side.
    auto* dotSeparator = new QLabel(QStringLiteral("·"), chip);
    auto* seats = new QLabel(QString::number(table.capacity), chip);
    seats->setObjectName(QStringLiteral("chipSeats"));
    for (QLabel* label : {dotSeparator, seats}) {
        label->setStyleSheet(QStringLiteral("font-size: 12pt; background: transparent;"));
        row->addWidget(label);
    }
    const int tabs = options_.openTabCounts.value(table.id, 0);
    // A single open tab is the usual case and shows no badge; two tabs show a 2.
    if (tabs > 1) {
        auto* badge = new QLabel(QString::number(tabs), chip);
        badge->setObjectName(QStringLiteral("badge"));
        const ThemeData& theme = AppTheme::current();
        // A theme may leave the tertiary colour unset; an invalid colour would turn into black in
        // the style sheet, so a fixed tone steps in.
        const QColor tertiary = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : QColor(0x7D5260);
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 0 5px;")
                                 .arg(tertiary.name()));
        row->addWidget(badge);
    }
    // A push button sizes itself by its own text and icon, and here it has neither. The width is
    // therefore taken from the row, which must already hold all its labels and the badge.
    chip->setMinimumWidth(row->sizeHint().width());
    chip->setMinimumHeight(36);
    // The table is captured by value, so the click opens the panel with the data this chip was
    // built from, whatever has become of the list it came from.
    connect(chip, &QPushButton::clicked, this, [this, table] { showTableDetailPanel(table); });
    return chip;
}

}  // namespace orvo

#include "moc_tables_management_content.cpp"
