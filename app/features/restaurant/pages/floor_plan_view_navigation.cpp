// The floor plan's navigation bar: the "All" pill and a pill per floor with
// its section chips (or under 500 px a floor drop-down and compact chips),
// and the add-table and edit buttons of a chosen section.
#include "app/features/restaurant/pages/floor_plan_view.h"

#include "app/features/restaurant/pages/floor_plan_look.h"
#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/theme/app_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

using tables_text::pick;
using namespace floor_plan_look;

namespace {

// The pointer under the chosen floor pill.
class PointerTriangle : public QWidget {
public:
    // paintEvent passes this fixed size on to the geometry helper, so the triangle is resized here
    // and nowhere in the painting code.
    explicit PointerTriangle(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(12, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = kPlanPrimary;
        // The same 15 % tint of kPlanPrimary as the section chip box under it; change both
        // together, or the pointer no longer looks like part of the box.
        fill.setAlphaF(0.15);
        painter.setBrush(fill);
        painter.drawPolygon(FloorPlanGeometry::pointerTriangle(size()));
    }
};

}  // namespace

// Builds a new bar from the current selection and plan on each call. Pills and chips take their
// look when they are made, so a changed selection shows once the bar is built again. The bar is
// returned without a parent; the caller has to place it.
QWidget* FloorPlanView::buildNavigation()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("planNavigation"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (narrow_) {
        row->addWidget(buildDropDown());
        row->addStretch();
    } else {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget* pills = buildPills();
        scroll->setWidget(pills);
        // The pills' height hint plus 16 px: a 70 px strip gives an 86 px bar. With the vertical
        // scroll bar off, anything taller would be cut; the horizontal one, shown when the pills
        // are too wide, takes its height from here as well.
        scroll->setFixedHeight(pills->sizeHint().height() + 16);
        row->addWidget(scroll, 1);
    }
    addPlanButtons(row);
    column->addLayout(row);
    const RestaurantFloorPlan& plan = controller_.plan();
    // floorId() is tested before it is dereferenced below. The chip row goes under the drop-down
    // for a single floor that has sections; in the wide bar the chips hang under their pill
    // instead.
    if (narrow_ && !selection_.showAllFloors() && selection_.floorId() && !selection_.floorSections(plan).empty()) {
        column->addSpacing(8);
        column->addWidget(buildSectionChips(*selection_.floorId(), true));
    }
    return bar;
}

void FloorPlanView::addPlanButtons(QLayout* row)
{
    const auto section = selection_.selectedSection(controller_.plan());
    // Both buttons act on one section, so with none selected the row is left as it was.
    if (!section) return;
    auto* add = planButton(QString(), pick("Add table", "إضافة طاولة"), QStringLiteral("planAddTable"));
    setPlanGlyph(add, kPlanAddGlyph, planInk(), 22);
    add->setFixedSize(40, 40);
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; font-size: 16pt; }")
                           .arg(rgba(kPlanPrimary, 0.18)));
    // The id is copied because `section` is gone by the time of the click. The hook is tested
    // first, since calling an empty std::function throws.
    connect(add, &QToolButton::clicked, this, [this, id = section->id] {
        if (hooks_.addTable) hooks_.addTable(id);
    });
    auto* edit = planButton(QString(), editMode_ ? pick("Done", "تم") : pick("Edit", "تعديل"), QStringLiteral("planEditToggle"));
    setPlanGlyph(edit, editMode_ ? kPlanCheckGlyph : kPlanEditGlyph, editMode_ ? planInk() : AppTheme::current().scheme.onSurface, 20);
    edit->setFixedSize(40, 40);
    edit->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; font-size: 14pt; }")
                            .arg(editMode_ ? rgba(kPlanPrimary, 0.18) : QStringLiteral("transparent")));
    // The click does not touch editMode_; it leaves the switch to the hook. The glyph and tooltip
    // chosen above therefore stay until the buttons are built again.
    connect(edit, &QToolButton::clicked, this, [this] {
        if (hooks_.toggleEdit) hooks_.toggleEdit();
    });
    row->addWidget(add);
    row->addWidget(edit);
}

QWidget* FloorPlanView::buildPills()
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool all = selection_.showAllFloors();
    auto* allPill = planPill(pick("All", "الكل"), all, kPlanTertiary, 15, QStringLiteral("allFloorsPill"));
    setPlanGlyph(allPill, kPlanGridGlyph, all ? QColor(Qt::white) : kPlanTertiary, 16);
    // The selection is read again at the click rather than taken from `all`, which is a snapshot
    // from building. A second tap on the pill leaves the all-floors view.
    connect(allPill, &QToolButton::clicked, this, [this] {
        if (selection_.showAllFloors()) selection_.leaveAllFloors(controller_.plan());
        else selection_.selectAllFloors();
    });
    // Aligned to the top like the floor blocks: the chosen floor's block is taller by its pointer
    // and chips, and centring would put the pills on different lines.
    row->addWidget(allPill, 0, Qt::AlignTop);
    for (const db::Floor& floor : controller_.plan().floors) {
        // Testing `all` as well keeps a floor id still held by the selection from lighting its
        // pill while "All" is on.
        const bool chosen = !all && selection_.floorId() == floor.id;
        const bool hasSections = !controller_.plan().sectionsByFloor.value(floor.id).empty();
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        // No gap, so that the pointer touches both the pill above it and the chip box below.
        column->setSpacing(0);
        auto* pill = planPill(nameOnPill(floor.name) + (chosen && hasSections ? QStringLiteral(" ▾") : QString()), chosen,
                              kPlanPrimary, 15, QStringLiteral("floorPill_") + floor.id);
        connect(pill, &QToolButton::clicked, this, [this, id = floor.id] { selection_.selectFloor(id); });
        column->addWidget(pill, 0, Qt::AlignHCenter);
        // Also done for a floor without sections: its box then holds just the add-section button,
        // and the pill has no arrow.
        if (!all && selection_.floorId() == floor.id) {
            column->addWidget(new PointerTriangle, 0, Qt::AlignHCenter);
            column->addWidget(buildSectionChips(floor.id, false));
        }
        row->addWidget(block, 0, Qt::AlignTop);
    }
    row->addStretch();
    return strip;
}

QWidget* FloorPlanView::buildDropDown()
{
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("floorDropDown"));
    box->setMinimumHeight(40);
    // Index 0 is "All" and carries no floor id; floors start at index 1. The click handler below
    // relies on this order.
    box->addItem(pick("All", "الكل"));
    const auto& floors = controller_.plan().floors;
    for (const db::Floor& floor : floors) box->addItem(nameOnPill(floor.name), floor.id);
    int current = 0;
    if (!selection_.showAllFloors()) {
        const QString id = selection_.floorId().value_or(floors.empty() ? QString() : floors.front().id);
        // With floors A, B and C and B selected, findData gives 2. An id that is not in the list
        // gives -1, which becomes 0, "All". With no floor selected the first one is looked up, for
        // display alone: the selection is not changed.
        current = std::max(0, box->findData(id));
    }
    box->setCurrentIndex(current);
    // `activated` fires for the user's picks and not for setCurrentIndex, so building the box
    // never writes to the selection.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        if (index == 0) selection_.selectAllFloors();
        else selection_.selectFloor(box->itemData(index).toString());
    });
    return box;
}

QWidget* FloorPlanView::buildSectionChips(const QString& floorId, bool compact)
{
    auto* box = new QFrame;
    box->setObjectName(compact ? QStringLiteral("compactSectionChips") : QStringLiteral("sectionChips"));
    // The object name serves as the selector, so the tint stays on the box and is not inherited by
    // the chips inside it.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                           .arg(box->objectName(), rgba(kPlanPrimary, 0.15)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    const auto sections = controller_.plan().sectionsByFloor.value(floorId);
    const QColor chipColor(0x62, 0x5B, 0x71);
    // A chosen section chip is filled with the secondary container, its words
    // in the colour made for it, semi-bold (not the filled secondary the
    // floor pills take with the primary).
    const auto sectionPill = [&chipColor](const QString& text, bool selected, const QString& name) {
        QToolButton* chip = planPill(text, selected, chipColor, 14, name);
        // setStyleSheet replaces a widget's whole sheet, so the radius and padding are stated here
        // again along with the colours.
        if (selected)
            chip->setStyleSheet(QStringLiteral("QToolButton { background: #E8DEF8; color: #1D192B; font-weight: 600; "
                                               "border-radius: 14px; padding: 6px 14px; }"));
        return chip;
    };
    if (!sections.empty()) {
        auto* all = sectionPill(pick("All", "الكل"), !selection_.sectionId(), QStringLiteral("sectionAll"));
        // No section id stands for all sections of the floor, which is also what lights this chip.
        connect(all, &QToolButton::clicked, this, [this] { selection_.selectSection(std::nullopt); });
        row->addWidget(all);
    }
    for (const db::Section& section : sections) {
        auto* chip = sectionPill(nameOnPill(section.name), selection_.sectionId() == section.id,
                                 QStringLiteral("sectionChip_") + section.id);
        connect(chip, &QToolButton::clicked, this, [this, id = section.id] { selection_.selectSection(id); });
        row->addWidget(chip);
    }
    auto* add = planButton(QString(), pick("Add section", "إضافة قسم"), QStringLiteral("planAddSection"));
    setPlanGlyph(add, kPlanAddGlyph, planInk(), 18);
    // The plus in a small rounded tinted square.
    add->setFixedSize(28, 28);
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                           .arg(rgba(kPlanPrimary, 0.14)));
    // The capture copies the id: `floorId` is a reference, in the narrow bar to the selection's
    // own value, and may not outlive this call.
    connect(add, &QToolButton::clicked, this, [this, floorId] {
        if (hooks_.addSection) hooks_.addSection(floorId);
    });
    row->addWidget(add);
    // The compact row spans the bar, so the stretch packs the chips at its start; the wide box is
    // centred under its pill at its own width.
    if (compact) row->addStretch();
    return box;
}

}  // namespace orvo
