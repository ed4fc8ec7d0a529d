/*
 * Builds the floor plan screen as a column of navigation, plan area and legend, and replaces the
 * whole column when the selection changes, a theme is applied or the width crosses the narrow
 * bar's limit. By the selection, the plan area shows cards for the floors, a hint, one floor's
 * sections in a row, or a single section, which edit mode turns into a draggable canvas. Section
 * panels work out their own heights, because a drawing's height follows from the width it is
 * given. Taps, edit requests and drops leave through the hooks, while picking a floor goes to the
 * selection, whose change signal leads back to rebuild().
 */
#include "app/features/restaurant/pages/floor_plan_view.h"

#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"
#include "app/features/restaurant/pages/floor_plan_look.h"
#include "app/features/restaurant/pages/muted_text.h"
#include "app/features/restaurant/pages/table_tile_painter.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

using tables_text::pick;
using namespace floor_plan_look;

namespace {

// One section: its name over its fitted tables.
class SectionPanelFrame : public QFrame {
public:
    // A bounded panel lets the drawing fill the height its parent layout gives; an unbounded one
    // sets its own height from its width. The drawing arrives without a parent and gets one from
    // the column or the scroll area below.
    SectionPanelFrame(const QString& name, FittedTablesView* drawing, bool bounded, QWidget* parent = nullptr)
        : QFrame(parent), drawing_(drawing), bounded_(bounded)
    {
        setObjectName(QStringLiteral("sectionPanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 0);
        column->setSpacing(2);
        title_ = new QLabel(name, this);
        title_->setTextFormat(Qt::PlainText);  // a typed name, never markup
        title_->setAlignment(Qt::AlignCenter);
        title_->setObjectName(QStringLiteral("sectionPanelTitle"));
        column->addWidget(title_);
        // A faint shade of the text colour: black on the light themes, white on
        // the dark one; taken again on a switch while the screen is open.
        ThemeChange::follow(this, [this] {
            const bool dark = AppTheme::current().isDark();
            // The id selector keeps the shade on the frame. Without it the style would reach the
            // children too, and the translucent layers would add up behind the title.
            setStyleSheet(QStringLiteral("#sectionPanel { background: %1; border-radius: 8px; }")
                              .arg(dark ? QStringLiteral("rgba(255,255,255,0.05)") : QStringLiteral("rgba(0,0,0,0.035)")));
            title_->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: 500; color: %1;")
                                      .arg(dark ? QStringLiteral("rgba(255,255,255,0.7)") : QStringLiteral("rgba(0,0,0,0.6)")));
        });
        if (bounded_) {
            column->addWidget(drawing_, 1);
        } else {
            // Without a height bound the drawing stops at 400 px and scrolls.
            scroll_ = new QScrollArea(this);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // With no selector this reaches the viewport and the drawing as well, so the panel's
            // shade shows through.
            scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
            scroll_->setWidget(drawing_);
            column->addWidget(scroll_);
        }
    }

    // An unbounded panel laid out on `width` at once: a hidden panel gets its
    // resize event only when shown, after the grid has read its height.
    void fitToWidth(int width)
    {
        // No height bound is passed, so the drawing's minimum height, read next, is what the
        // tables need at this width. The fit must come before that read. Only unbounded panels may
        // come here, as a bounded one has no scroll area.
        drawing_->fitPanel(width, std::nullopt);
        const int needed = drawing_->minimumHeight();
        // A drawing that needs 250 px gets a 250 px area and no bar; one that needs 600 px gets
        // 400 px and scrolls. Switching the bar off when all fits keeps it from taking width from
        // the drawing.
        scroll_->setVerticalScrollBarPolicy(needed > 400 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        scroll_->setFixedHeight(std::min(400, needed) + 2 * scroll_->frameWidth());
    }
    [[nodiscard]] bool bounded() const { return bounded_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (bounded_) {
            // The 8 is the column's top margin of 6 plus its spacing of 2. A panel 300 px high
            // with a 20 px title leaves 272 px for the drawing; a very low panel still passes 50,
            // never zero or less.
            drawing_->fitPanel(width(), std::max(50, height() - title_->sizeHint().height() - 8));
            return;
        }
        fitToWidth(width());
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        if (bounded_) return QFrame::sizeHint();
        // Uses the same 8 px and the same 400 px limit as the fitting code; if one changes, the
        // others must follow, or the grid gives the panel a height its contents don't match. The
        // minimum height is current only after fitToWidth().
        return {width(), title_->sizeHint().height() + 8 + std::min(400, drawing_->minimumHeight())};
    }

private:
    FittedTablesView* drawing_;
    QLabel* title_ = nullptr;
    // Stays null in a bounded panel, where the drawing sits directly in the column.
    QScrollArea* scroll_ = nullptr;
    bool bounded_;
};

// The overview's section panels, in as many columns as its width allows.
class SectionPanelGrid : public QWidget {
public:
    SectionPanelGrid(std::vector<QWidget*> panels, QWidget* parent) : QWidget(parent), panels_(std::move(panels))
    {
        for (QWidget* panel : panels_) panel->setParent(this);
    }

protected:
    // Lays the panels out row by row. Each panel is fitted to the column width first, then sized,
    // then placed, because a row's height is known only once its highest panel has been measured.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const OverviewColumns columns = FloorPlanGeometry::overviewColumns(width(), int(panels_.size()));
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (std::size_t i = 0; i < panels_.size(); ++i) {
            // With 3 columns, panels 0 to 2 fill the first row and panel 3 starts the next, 8 px
            // below the highest of them. The column count must not be zero once there is a second
            // panel.
            if (i > 0 && i % std::size_t(columns.count) == 0) {
                y += rowHeight + 8;
                x = 0;
                rowHeight = 0;
            }
            QWidget* panel = panels_[i];
            if (auto* frame = dynamic_cast<SectionPanelFrame*>(panel); frame && !frame->bounded()) {
                frame->fitToWidth(int(columns.width));
            }
            // Two steps: the width is set first because sizeHint() reports the panel's current
            // width and the height that goes with it; the second call then takes over that height.
            panel->resize(int(columns.width), panel->height());
            panel->resize(int(columns.width), std::max(panel->sizeHint().height(), panel->minimumHeight()));
            // For right-to-left, visualPos() mirrors a point, not a rectangle, so it yields the
            // panel's right edge. In a grid 100 px wide, x = 0 becomes 99; a 40 px panel then
            // moves back by 39 to start at 60 and end at 99.
            panel->move(QStyle::visualPos(layoutDirection(), rect(), QPoint(x, y)) -
                        (layoutDirection() == Qt::RightToLeft ? QPoint(panel->width() - 1, 0) : QPoint()));
            panel->show();
            rowHeight = std::max(rowHeight, panel->height());
            x += int(columns.width) + 8;
        }
        // The grid has no layout to report its height, so this minimum is what makes the
        // surrounding card and scroll area leave room for the last row. Without panels it is 0.
        setMinimumHeight(y + rowHeight);
    }

private:
    std::vector<QWidget*> panels_;
};

// The plan area; while editing, its "Edit" badge rides over the plan,
// centred on the top edge.
class PlanAreaFrame : public QFrame {
public:
    // The badge must already have its final size, since its width is read here to centre it. It is
    // a child of the frame but not in its layout, so it takes no room from the plan.
    void setBadge(QLabel* badge)
    {
        badge_ = badge;
        placeBadge();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        placeBadge();
    }

private:
    void placeBadge()
    {
        // A resize may come before a badge is set, and outside edit mode none ever is.
        if (!badge_) return;
        badge_->move((width() - badge_->width()) / 2, 8);
        badge_->raise();
    }

    QLabel* badge_ = nullptr;
};

}  // namespace

// Holds references to the controller and its selection, so both must outlive the view, and the
// controller's selection must not be null.
FloorPlanView::FloorPlanView(TablesManagementController& controller, QHash<QString, int> openTabCounts,
                             bool editMode, FloorPlanHooks hooks, QWidget* parent)
    : QWidget(parent), controller_(controller), selection_(*controller.selection()),
      openTabCounts_(std::move(openTabCounts)), editMode_(editMode), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("floorPlanView"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(8);
    connect(&selection_, &TablesSelection::changed, this, &FloorPlanView::rebuild);
    // Its glyphs are drawn in the theme's shades: a switch while open draws them anew.
    ThemeChange::whenApplied(this, [this] { rebuild(); });
    // Before the first layout this widget's own width says little, so the parent's stands in for
    // it. It is set ahead of rebuild() so that the first build already has the right state.
    narrow_ = (parent ? parent->width() : width()) < kNarrowBar;
    rebuild();
}

void FloorPlanView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit. Doing so on each resize would replace the
    // edit canvas every time and lose its zoom, pan and any drag under way.
    if ((event->size().width() < kNarrowBar) != narrow_) {
        narrow_ = event->size().width() < kNarrowBar;
        rebuild();
    }
}

// Joins each stored table with what the controller works out for it, its display name and
// effective status, and with its open tab count, which is 0 for a table missing from the hash.
std::vector<PlanTable> FloorPlanView::planTables(const std::vector<db::RestaurantTable>& tables) const
{
    std::vector<PlanTable> shown;
    shown.reserve(tables.size());
    for (const db::RestaurantTable& table : tables) {
        shown.push_back({table, controller_.displayName(table), controller_.effectiveStatus(table),
                         openTabCounts_.value(table.id, 0)});
    }
    return shown;
}

void FloorPlanView::rebuild()
{
    // takeAt() hands the layout item over but leaves its widget alive, so the two are disposed of
    // separately. On the first call the column is empty and the loop ends at once.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The pill being clicked may be among them: deleted once back in the event loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These point into widgets now waiting to be deleted. buildSectionPlan() sets one of them
    // again; the other contents leave both null.
    fitted_ = nullptr;
    canvas_ = nullptr;
    column_->addWidget(buildNavigation());
    column_->addWidget(buildPlanArea(), 1);
    column_->addWidget(buildLegend());
}

QWidget* FloorPlanView::buildPlanArea()
{
    const RestaurantFloorPlan& plan = controller_.plan();
    auto* area = new PlanAreaFrame;
    area->setObjectName(QStringLiteral("planArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(editMode_ ? 4 : 0, editMode_ ? 4 : 0, editMode_ ? 4 : 0, editMode_ ? 4 : 0);
    if (editMode_) {
        area->setStyleSheet(QStringLiteral("#planArea { border: 2px solid %1; border-radius: 8px; }")
                                .arg(rgba(kPlanPrimary, 0.5)));
    }
    const auto sections = selection_.floorSections(plan);
    QWidget* content = nullptr;
    // The order of the tests matters: showing all floors wins over any chosen floor, and a floor
    // without sections gets the hint before a selected section is asked for. A floor with two
    // sections and none chosen falls through to the overview of both.
    if (selection_.showAllFloors()) {
        planContent_ = QStringLiteral("allFloors");
        content = buildAllFloors();
    } else if (!selection_.floorId() || sections.empty()) {
        planContent_ = QStringLiteral("selectSection");
        auto* hint = new QLabel(pick("Select a section", "اختر قسمًا"));
        hint->setObjectName(QStringLiteral("selectSectionHint"));
        hint->setAlignment(Qt::AlignCenter);
        tables_look::setMuted(hint);
        content = hint;
    } else if (!selection_.selectedSection(plan)) {
        planContent_ = QStringLiteral("allSections");
        content = buildAllSections(sections);
    } else {
        // Sets planContent_ itself, as the value depends on edit mode. The other contents are
        // built alike in both modes.
        content = buildSectionPlan();
    }
    column->addWidget(content, 1);
    if (editMode_) {
        auto* badge = new QLabel(pick("Edit", "تعديل"), area);
        badge->setObjectName(QStringLiteral("editBadge"));
        // The pencil is drawn in the room the padding keeps before the word, on
        // the reading side: a style sheet's left padding is the start's, which a
        // right-to-left label already mirrors to its right.
        const bool rtl = badge->layoutDirection() == Qt::RightToLeft;
        badge->setStyleSheet(QStringLiteral("background: %1; color: #1D192B; border-radius: 11px; padding: 3px 10px 3px 28px; "
                                            "font-weight: 600;")
                                 .arg(QColor(0xEA, 0xDD, 0xFF).name()));
        // Outside a layout nothing else sizes the badge, and both the pencil's place and the
        // centring need its width and height.
        badge->adjustSize();
        auto* pencil = new QLabel(badge);
        pencil->setObjectName(QStringLiteral("editBadgeIcon"));
        pencil->setPixmap(MaterialIcons::pixmap(kPlanEditGlyph, QColor(0x1D, 0x19, 0x2B), 14, badge->devicePixelRatioF()));
        pencil->setFixedSize(14, 14);
        // The badge's style has no selector and so applies to this child too; its 28 px of padding
        // would leave no room for the glyph in a 14 px label.
        pencil->setStyleSheet(QStringLiteral("background: transparent; padding: 0px;"));
        // The pencil starts 10 px in and is 14 px wide, which leaves 4 px before the word at 28.
        // Right to left, a badge 80 px wide puts it at 56, ending 10 px short of the right edge.
        pencil->move(rtl ? badge->width() - 10 - 14 : 10, (badge->height() - 14) / 2);
        area->setBadge(badge);
    }
    return area;
}

QWidget* FloorPlanView::buildSectionPlan()
{
    const auto tables = planTables(selection_.tablesInView(controller_.plan()));
    if (editMode_) {
        planContent_ = QStringLiteral("edit");
        auto* canvas = new FloorPlanEditCanvas(tables);
        connect(canvas, &FloorPlanEditCanvas::editRequested, this, [this](const db::RestaurantTable& table) {
            // A hook may be left empty, and calling an empty std::function throws, hence the test
            // before each call.
            if (hooks_.editTable) hooks_.editTable(table);
        });
        connect(canvas, &FloorPlanEditCanvas::positionChosen, this, [this](const QString& id, int x, int y) {
            if (hooks_.moveTable) hooks_.moveTable(id, x, y);
        });
        canvas_ = canvas;
        return canvas;
    }
    planContent_ = QStringLiteral("plan");
    FittedTablesView* view = nullptr;
    QScrollArea* area = FittedTablesView::inScrollArea(tables, &view);
    connect(view, &FittedTablesView::tableTapped, this, [this](const db::RestaurantTable& table) {
        if (hooks_.tableTapped) hooks_.tableTapped(table);
    });
    // The scroll area goes into the layout, but the pointer kept is the drawing inside it. It is
    // valid until the next rebuild().
    fitted_ = view;
    return area;
}

QWidget* FloorPlanView::buildAllFloors()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("allFloorsView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(16);
    for (const db::Floor& floor : controller_.plan().floors) column->addWidget(buildFloorCard(floor));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    column->addStretch();
    scroll->setWidget(body);
    return scroll;
}

QWidget* FloorPlanView::buildFloorCard(const db::Floor& floor)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("floorCard_") + floor.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QHBoxLayout;
    auto* name = new QLabel(floor.name, card);
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 600;"));
    auto* open = planButton(QString(), floor.name, QStringLiteral("openFloor_") + floor.id, card);
    setPlanGlyph(open, kPlanOpenGlyph, AppTheme::current().scheme.onSurface, 14);
    // The id is captured by value, since the floor is a reference into the plan, which may have
    // changed by the time of the click. The click can lead to a rebuild that discards this very
    // button.
    connect(open, &QToolButton::clicked, this, [this, id = floor.id] { selection_.selectFloor(id); });
    title->addWidget(name);
    title->addWidget(open);
    title->addStretch();
    column->addLayout(title);
    const auto sections = controller_.plan().sectionsByFloor.value(floor.id);
    if (sections.empty()) {
        auto* hint = new QLabel(QStringLiteral("— ") + pick("Add section", "إضافة قسم") + QStringLiteral(" —"), card);
        hint->setAlignment(Qt::AlignCenter);
        tables_look::setMuted(hint, QStringLiteral("font-style: italic;"));
        column->addWidget(hint);
        return card;
    }
    std::vector<QWidget*> panels;
    // Unbounded, because the cards scroll and no height is given from above; the grid becomes the
    // panels' parent.
    for (const db::Section& section : sections) panels.push_back(buildSectionPanel(section, false));
    column->addWidget(new SectionPanelGrid(std::move(panels), card));
    return card;
}

QWidget* FloorPlanView::buildAllSections(const std::vector<db::Section>& sections)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("allSectionsView"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(4);
    // Bounded, because the row fills the plan area. The equal stretch shares out the width evenly,
    // whatever the number of tables in a section.
    for (const db::Section& section : sections) layout->addWidget(buildSectionPanel(section, true), 1);
    return row;
}

QWidget* FloorPlanView::buildSectionPanel(const db::Section& section, bool bounded)
{
    // A section missing from the hash yields an empty list and thus a panel without tables. Taps
    // go to the same hook as in the single section's plan, in edit mode too.
    auto* drawing = new FittedTablesView(FittedTablesView::Fit::panel,
                                         planTables(controller_.plan().tablesBySection.value(section.id)));
    connect(drawing, &FittedTablesView::tableTapped, this, [this](const db::RestaurantTable& table) {
        if (hooks_.tableTapped) hooks_.tableTapped(table);
    });
    return new SectionPanelFrame(section.name, drawing, bounded);
}

QWidget* FloorPlanView::buildLegend()
{
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("planLegend"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addStretch();
    const std::pair<QString, QString> entries[] = {{pick("Available", "متاح"), QStringLiteral("available")},
                                                   {pick("Occupied", "مشغول"), QStringLiteral("occupied")},
                                                   {pick("Reserved", "محجوز"), QStringLiteral("reserved")}};
    // The label is translated, but the status is the fixed key that the tile painter looks its
    // colour up by, so the legend keeps no colours of its own.
    for (const auto& [label, status] : entries) {
        auto* dot = new QLabel;
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                               .arg(TableTilePainter::statusColor(status).name()));
        auto* text = new QLabel(label);
        tables_look::setMuted(text, QStringLiteral("font-size: 12pt;"));
        auto* entry = new QHBoxLayout;
        entry->setSpacing(6);
        entry->addWidget(dot);
        entry->addWidget(text);
        row->addLayout(entry);
    }
    row->addStretch();
    return legend;
}

}  // namespace orvo

#include "moc_floor_plan_view.cpp"
