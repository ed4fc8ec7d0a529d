// The floor-plan view of the tables screen offscreen on a real business file:
// every way the selection changes and what the plan area then shows, the
// selection shared between hosts, the narrow bar, a tap and a drag in edit
// mode, a wide section that scrolls, and grabs in English and Arabic.
#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"
#include "app/features/restaurant/pages/floor_plan_view.h"
#include "app/features/restaurant/pages/table_dialogs.h"
#include "app/features/restaurant/pages/table_tile_painter.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/theme_change.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/drawn_order.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class FloorPlanViewTest : public orvo::test::DataServiceFixture {
protected:
    // The installation's table options, as the composition hands them in.
    RestaurantTableSettingsService tableSettings;
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        TablesSelection::current().selectAllFloors();
        exec("INSERT INTO floors (id, name, display_order, updated_at) VALUES ('ground', 'Ground floor', 0, 0), "
             "('roof', 'Roof', 1, 0)");
        exec("INSERT INTO sections (id, floor_id, name, display_order, updated_at) VALUES "
             "('hall', 'ground', 'Main hall', 0, 0), ('terrace', 'ground', 'Terrace', 1, 0)");
        exec("INSERT INTO restaurant_tables (id, section_id, name, capacity, position_x, position_y, status, "
             "updated_at, is_pushed) VALUES ('t1', 'hall', 'T1', 4, 40, 40, 'available', 0, 1), "
             "('t2', 'hall', 'T2', 2, 200, 40, 'reserved', 0, 1), ('t3', 'hall', 'T3', 8, 40, 180, 'occupied', 0, 1), "
             "('t4', 'terrace', 'T4', 6, 40, 40, 'available', 0, 1)");
    }
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        TablesSelection::current().selectAllFloors();
        DataServiceFixture::TearDown();
    }
    void exec(const char* sql, const sql::Args& args = {}) { db->connection().execute(sql, args); }
    std::unique_ptr<TablesManagementContent> make(TablesManagementOptions options = {}, QSize size = {900, 600})
    {
        auto content = std::make_unique<TablesManagementContent>(*db, tableSettings,
                                                                 std::move(options));
        content->resize(size);
        content->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->controller().hasLoaded(); }));
        settle();
        return content;
    }
    // The theme a screen is built under and the one it shows: the last two
    // switch theme while the screen is open.
    struct ThemeCase {
        ThemeData builtIn, shownIn;
    };
    static std::vector<ThemeCase> themeCases(const ThemeData& light)
    {
        return {{light, light},
                {AppTheme::darkTheme(), AppTheme::darkTheme()},
                {AppTheme::darkTheme(), AppTheme::oceanBlueTheme()},
                {AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}};
    }
    std::unique_ptr<TablesManagementContent> makeIn(const ThemeCase& c, TablesManagementOptions options = {})
    {
        test::applyTheme(c.builtIn);
        auto content = make(std::move(options));
        if (c.shownIn.isDark() != c.builtIn.isDark()) {
            ThemeChange::apply(c.shownIn);
            QCoreApplication::processEvents();
        }
        return content;
    }
    // Rebuilt bars leave their old widgets for deferred deletion.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <typename T>
    static T* child(QWidget* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }
    static void click(QWidget* root, const QString& name)
    {
        auto* button = child<QToolButton>(root, name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        settle();
    }
    static void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    test::TempPreferences prefs;
};

TEST_F(FloorPlanViewTest, EveryControlChangesTheSelectionAsTheTableSays)
{
    auto content = make();
    FloorPlanView* view = content->floorPlanView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->planContent(), QStringLiteral("allFloors")) << "the first opening shows every floor";
    EXPECT_TRUE(child<QToolButton>(content.get(), QStringLiteral("allFloorsPill"))->isChecked());

    TablesSelection& selection = TablesSelection::current();
    using Expect = std::tuple<const char*, std::optional<QString>, std::optional<QString>>;
    const QString ground = QStringLiteral("ground");
    struct Step {
        const char* control;
        Expect after;
    };
    const Step steps[] = {
        {"allFloorsPill", {"allSections", ground, std::nullopt}},           // All off: the first floor
        {"allFloorsPill", {"allFloors", std::nullopt, std::nullopt}},       // All on again
        {"floorPill_roof", {"selectSection", QStringLiteral("roof"), std::nullopt}},
        {"allFloorsPill", {"allFloors", std::nullopt, std::nullopt}},
        {"openFloor_ground", {"allSections", ground, std::nullopt}},        // a floor card's open button
        {"sectionChip_hall", {"plan", ground, QStringLiteral("hall")}},
        {"sectionAll", {"allSections", ground, std::nullopt}},
        {"sectionChip_terrace", {"plan", ground, QStringLiteral("terrace")}},
        {"floorPill_ground", {"allSections", ground, std::nullopt}},        // the chosen pill again: all sections
    };
    for (const Step& step : steps) {
        click(content.get(), QString::fromLatin1(step.control));
        const auto& [shown, floor, section] = step.after;
        EXPECT_EQ(content->floorPlanView()->planContent(), QString::fromLatin1(shown)) << step.control;
        EXPECT_EQ(selection.floorId(), floor) << step.control;
        EXPECT_EQ(selection.sectionId(), section) << step.control;
    }

    // A floor without sections: no Add table and no Edit.
    click(content.get(), QStringLiteral("floorPill_roof"));
    EXPECT_TRUE(child<QLabel>(content.get(), QStringLiteral("selectSectionHint")));
    EXPECT_FALSE(child<QToolButton>(content.get(), QStringLiteral("planAddTable")));
    EXPECT_FALSE(child<QToolButton>(content.get(), QStringLiteral("planEditToggle")));

    // Under 500 px: the drop-down and compact chips replace the pills.
    click(content.get(), QStringLiteral("floorPill_ground"));
    content->resize(450, 600);
    settle();
    EXPECT_FALSE(child<QToolButton>(content.get(), QStringLiteral("allFloorsPill")));
    auto* dropDown = child<QComboBox>(content.get(), QStringLiteral("floorDropDown"));
    ASSERT_TRUE(dropDown);
    EXPECT_EQ(dropDown->currentText(), QStringLiteral("Ground floor"));
    EXPECT_TRUE(child<QWidget>(content.get(), QStringLiteral("compactSectionChips")));
    emit dropDown->activated(0);
    settle();
    EXPECT_TRUE(selection.showAllFloors());
    EXPECT_EQ(content->floorPlanView()->planContent(), QStringLiteral("allFloors"));
    dropDown = child<QComboBox>(content.get(), QStringLiteral("floorDropDown"));
    EXPECT_EQ(dropDown->currentText(), QStringLiteral("All"));
    emit dropDown->activated(2);
    settle();
    EXPECT_EQ(selection.floorId(), QStringLiteral("roof"));

    // After a load: a section that vanished leaves all sections.
    content->resize(900, 600);
    click(content.get(), QStringLiteral("floorPill_ground"));
    click(content.get(), QStringLiteral("sectionChip_terrace"));
    exec("UPDATE sections SET deleted_at = 1 WHERE id = 'terrace'");
    content->controller().load();
    settle();
    EXPECT_EQ(selection.sectionId(), std::nullopt);
    EXPECT_EQ(content->floorPlanView()->planContent(), QStringLiteral("allSections"));
}

TEST_F(FloorPlanViewTest, TheChosenFloorIsSharedWithTheTillsPanel)
{
    auto page = make();
    click(page.get(), QStringLiteral("floorPill_ground"));
    click(page.get(), QStringLiteral("sectionChip_hall"));
    TablesManagementOptions embedded;
    embedded.embedded = true;
    embedded.isExpanded = true;
    auto panel = make(embedded, {700, 500});
    ASSERT_TRUE(panel->floorPlanView());
    EXPECT_EQ(panel->floorPlanView()->planContent(), QStringLiteral("plan"));
    ASSERT_TRUE(panel->floorPlanView()->fittedPlan());
    EXPECT_EQ(panel->floorPlanView()->fittedPlan()->tables().size(), 3u);
    // The embedded form also switches to the list.
    click(panel.get(), QStringLiteral("listSegment"));
    EXPECT_EQ(panel->viewMode(), TablesViewMode::list);
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("chip_t1")));
    EXPECT_EQ(page->viewMode(), TablesViewMode::floorPlan) << "the full page offers only the plan";
}

// Under a chosen floor, the chosen section chip is filled with the light
// secondary container and its words read on it; the others are a light tint;
// the add-section plus stands in a tinted square of its own.
TEST_F(FloorPlanViewTest, TheChosenSectionChipIsTheSecondaryContainerAndAddSectionIsASquare)
{
    auto content = make();
    click(content.get(), QStringLiteral("floorPill_ground"));
    click(content.get(), QStringLiteral("sectionChip_hall"));
    auto* box = child<QWidget>(content.get(), QStringLiteral("sectionChips"));
    ASSERT_TRUE(box);
    const QImage drawn = box->grab().toImage();
    const auto at = [&](QWidget* part, QPoint p) { return QColor(drawn.pixel(part->mapTo(box, p))); };
    const QColor boxFill = QColor(drawn.pixel(3, drawn.height() / 2));
    auto* chosen = child<QToolButton>(content.get(), QStringLiteral("sectionChip_hall"));
    auto* other = child<QToolButton>(content.get(), QStringLiteral("sectionChip_terrace"));
    auto* add = child<QToolButton>(content.get(), QStringLiteral("planAddSection"));
    ASSERT_TRUE(chosen && other && add);
    const QColor chosenFill = at(chosen, {chosen->width() / 2, 3});
    EXPECT_EQ(chosenFill.name().toStdString(), "#e8def8");
    // The words: the darkest ink inside the chip.
    double words = 0;
    for (int y = 0; y < chosen->height(); ++y)
        for (int x = 0; x < chosen->width(); ++x) words = std::max(words, toneContrast(at(chosen, {x, y}), chosenFill));
    EXPECT_GE(words, 4.5);
    EXPECT_LT(toneContrast(at(other, {other->width() / 2, 3}), boxFill), 1.3) << "unchosen: a light tint";
    EXPECT_EQ(add->size(), QSize(28, 28));
    EXPECT_GT(toneContrast(at(add, {3, add->height() / 2}), boxFill), 1.05) << "the plus sits on its own tinted square";
}

// A table's tile is its status colour's light tint over the page: its name
// and its seats read on it in every theme and status (a fixed near-black
// name vanished on the dark theme).
TEST(TableTiles, TheirWordsReadOnTheirTintInEveryTheme)
{
    const test::KeptTheme kept;
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        test::applyTheme(theme);
        for (const char* status : {"available", "occupied", "reserved", "billing"}) {
            QImage image(120, 120, QImage::Format_ARGB32);
            const QColor tone = TableTilePainter::statusColor(QString::fromLatin1(status));
            QColor tint = tone;
            tint.setAlphaF(0.15F);
            const QColor tile = toneOver(tint, theme.pageBackground);
            // The name alone, then the seats alone, each read below the status dot.
            for (const bool name : {true, false}) {
                image.fill(theme.pageBackground);
                QPainter painter(&image);
                TableTilePainter::paint(painter, QRectF(0, 0, 120, 120), tone, name ? QStringLiteral("T4") : QString(),
                                        name ? QString() : QStringLiteral("4p"), TableTilePainter::fittedPlan(1.0));
                painter.end();
                double best = 0;
                for (int y = 56; y < 110; ++y)
                    for (int x = 10; x < 110; ++x) best = std::max(best, toneContrast(QColor(image.pixel(x, y)), tile));
                EXPECT_GE(best, name ? 4.5 : 3.0) << (theme.isDark() ? "dark " : "light ") << status << (name ? " name" : " seats");
            }
        }
    }
}

// The all-floors overview's section panels name their section in a shade
// that reads on the panel in every theme (black at 60 % vanished on the dark one).
TEST_F(FloorPlanViewTest, SectionPanelsNameTheirSectionReadablyInEveryTheme)
{
    const test::KeptTheme kept;
    // The switched cases: the panels kept the first theme's shades.
    for (const ThemeCase& c : themeCases(AppTheme::oceanBlueTheme())) {
        const ThemeData& theme = c.shownIn;
        auto content = makeIn(c);
        const QList<QLabel*> titles = content->findChildren<QLabel*>(QStringLiteral("sectionPanelTitle"));
        ASSERT_FALSE(titles.isEmpty());
        for (QLabel* title : titles) {
            QWidget* panel = title->parentWidget();
            const QImage drawn = content->grab(QRect(panel->mapTo(content.get(), QPoint(0, 0)), panel->size())).toImage();
            const QColor fill(drawn.pixel(2, drawn.height() / 2));
            double best = 0;
            const QRect words(title->pos(), title->size());
            for (int y = words.top(); y <= words.bottom(); ++y)
                for (int x = words.left(); x <= words.right(); ++x)
                    best = std::max(best, toneContrast(QColor(drawn.pixel(x, y)), fill));
            EXPECT_GE(best, 4.5) << (theme.isDark() ? "dark " : "light ") << title->text().toStdString();
        }
    }
}

// The screen's muted words (the legend, "Select a section", an empty
// floor's "— Add section —" and the list's dash) are in the theme's
// secondary text colour, so they read on the dark theme too, built there or
// switched to while the screen is open (the light theme's grey was kept).
TEST_F(FloorPlanViewTest, MutedWordsReadInEveryTheme)
{
    const test::KeptTheme kept;
    for (const ThemeCase& c : themeCases(AppTheme::lightTheme())) {
        const ThemeData& theme = c.shownIn;
        SCOPED_TRACE(theme.isDark() ? (c.builtIn.isDark() ? "dark" : "switched to dark")
                                    : (c.builtIn.isDark() ? "switched to light" : "light"));
        TablesSelection::current().selectAllFloors();
        auto content = makeIn(c);
        // Each word's best contrast against what is painted around it.
        const auto expectReadable = [&](QLabel* label, const char* what) {
            ASSERT_TRUE(label) << what;
            const QImage drawn = label->grab().toImage();
            const QColor behind(drawn.pixel(0, 0));
            double best = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) best = std::max(best, toneContrast(QColor(drawn.pixel(x, y)), behind));
            EXPECT_GE(best, 4.5) << what << " " << label->text().toStdString();
        };
        const auto labelWith = [&](const QString& text) -> QLabel* {
            for (QLabel* label : content->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == text) return label;
            return nullptr;
        };
        for (const char* word : {"Available", "Occupied", "Reserved"}) expectReadable(labelWith(QString::fromLatin1(word)), "legend");
        expectReadable(labelWith(QStringLiteral("— Add section —")), "empty floor's hint");
        click(content.get(), QStringLiteral("floorPill_roof"));
        expectReadable(child<QLabel>(content.get(), QStringLiteral("selectSectionHint")), "plan without sections");

        TablesManagementOptions listed;
        listed.embedded = true;  // the full page offers only the plan
        listed.viewMode = TablesViewMode::list;
        auto list = makeIn(c, listed);
        // The dash is thinner than a pixel row, so its ink is read from the label itself.
        QLabel* dash = list->findChild<QLabel*>(QStringLiteral("emptyDash"));
        ASSERT_TRUE(dash);
        dash->ensurePolished();
        const QColor behind(dash->grab().toImage().pixel(0, 0));
        EXPECT_GE(toneContrast(dash->palette().color(dash->foregroundRole()), behind), 4.5) << "list's dash";
    }
}

// The plan's own buttons (add section, add table, the edit toggle while on)
// draw their glyph in the plan's purple: it stays visible on its tinted
// round or square in every theme (the light theme's purple nearly vanished
// on the dark one).
TEST_F(FloorPlanViewTest, PlanButtonGlyphsStandOutInEveryTheme)
{
    const test::KeptTheme kept;
    for (const ThemeCase& c : themeCases(AppTheme::lightTheme())) {
        SCOPED_TRACE(c.shownIn.isDark() ? (c.builtIn.isDark() ? "dark" : "switched to dark")
                                        : (c.builtIn.isDark() ? "switched to light" : "light"));
        TablesSelection::current().selectAllFloors();
        test::applyTheme(c.builtIn);
        auto content = make();
        click(content.get(), QStringLiteral("floorPill_ground"));
        click(content.get(), QStringLiteral("sectionChip_hall"));
        click(content.get(), QStringLiteral("planEditToggle"));
        if (c.shownIn.isDark() != c.builtIn.isDark()) {
            ThemeChange::apply(c.shownIn);
            QCoreApplication::processEvents();
            settle();
        }
        for (const char* name : {"planAddSection", "planAddTable", "planEditToggle"}) {
            auto* button = child<QToolButton>(content.get(), QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            const QImage drawn =
                content->grab(QRect(button->mapTo(content.get(), QPoint(0, 0)), button->size())).toImage();
            // The fill beside the glyph, halfway down its leading edge.
            const QColor fill(drawn.pixel(drawn.width() / 5, drawn.height() / 2));
            // The glyph's ink: its strokes are thinner than two pixels, so it
            // is read from the icon's most opaque pixel rather than the grab.
            const QImage glyph = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
            QColor ink;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    if (const QColor p = glyph.pixelColor(x, y); p.alpha() > ink.alpha() || !ink.isValid()) ink = p;
            ink.setAlpha(255);
            EXPECT_GE(toneContrast(ink, fill), 3.0) << name << " " << ink.name().toStdString() << " on " << fill.name().toStdString();
        }
    }
}

TEST_F(FloorPlanViewTest, TapsOpenThePanelOrTheEditDialogAndADragStoresThePosition)
{
    auto content = make();
    click(content.get(), QStringLiteral("floorPill_ground"));
    click(content.get(), QStringLiteral("sectionChip_hall"));
    FittedTablesView* fitted = content->floorPlanView()->fittedPlan();
    ASSERT_TRUE(fitted);
    const QPointF onT1 = fitted->tileRect(0).center();
    mouse(fitted, QEvent::MouseButtonPress, onT1, Qt::LeftButton);
    mouse(fitted, QEvent::MouseButtonRelease, onT1, Qt::NoButton);
    ASSERT_TRUE(content->openPanel()) << "outside edit mode a tap opens the panel";
    content->openPanel()->close();
    settle();

    click(content.get(), QStringLiteral("planEditToggle"));
    ASSERT_TRUE(content->isEditMode());
    EXPECT_TRUE(child<QLabel>(content.get(), QStringLiteral("editBadge")));
    FloorPlanEditCanvas* canvas = content->floorPlanView()->editCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(content->floorPlanView()->planContent(), QStringLiteral("edit"));

    // A tap in edit mode opens the edit dialog.
    QString dialogFor;
    QTimer::singleShot(0, content.get(), [&] {
        if (auto* dialog = qobject_cast<EditTableDialog*>(QApplication::activeModalWidget())) {
            dialogFor = dialog->name();
            dialog->reject();
        }
    });
    const QPointF onT2 = canvas->tileRect(1).center();
    mouse(canvas, QEvent::MouseButtonPress, onT2, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, onT2, Qt::NoButton);
    EXPECT_EQ(dialogFor, QStringLiteral("T2"));
    EXPECT_FALSE(content->openPanel());

    // Zoomed to 2 and panned: the drop lands where the image's corner is on the canvas.
    canvas->setView(2, QPointF(-40, -20));
    ASSERT_DOUBLE_EQ(canvas->lastScale(), 2);
    const QPointF grab = canvas->tileRect(0).topLeft() + QPointF(10, 10);
    mouse(canvas, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step) {
        mouse(canvas, QEvent::MouseMove, grab + QPointF(20, 10) * step, Qt::LeftButton);
    }
    EXPECT_TRUE(canvas->isDragging());
    test::grabToPng(content.get(), QStringLiteral("floor_plan_drag_zoom2_en"));
    // 60 x 30 on screen at zoom 2 is 30 x 15 on the canvas: (40, 40) -> (70, 55) -> (80, 60).
    mouse(canvas, QEvent::MouseButtonRelease, grab + QPointF(60, 30), Qt::NoButton);
    settle();
    const auto t1 = db->restaurantTables().findByKey(QStringLiteral("t1"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(std::make_pair(t1->positionX, t1->positionY), std::make_pair(qint64(80), qint64(60)));
    EXPECT_FALSE(t1->isPushed);
    FloorPlanEditCanvas* fresh = content->floorPlanView()->editCanvas();
    ASSERT_TRUE(fresh);
    EXPECT_DOUBLE_EQ(fresh->zoom(), 1) << "the plan comes back at zoom 1";
    EXPECT_EQ(fresh->view().dx(), 0);
}

// The plan is painted by one widget: without keys of its own a keyboard
// could not open a single table from it (the full page shows only the plan).
TEST_F(FloorPlanViewTest, KeysWalkThePlanToTheNearestTableAndOpenIt)
{
    auto content = make();
    click(content.get(), QStringLiteral("floorPill_ground"));
    click(content.get(), QStringLiteral("sectionChip_hall"));
    FittedTablesView* fitted = content->floorPlanView()->fittedPlan();
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->focusPolicy(), Qt::StrongFocus) << "Tab reaches the plan";
    // T1 (40, 40) and T2 (200, 40) side by side, T3 (40, 180) under T1.
    struct Step {
        Qt::Key key;
        int current;
    };
    const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 0},
                          {Qt::Key_Left, 0},  {Qt::Key_End, 2},   {Qt::Key_Home, 0}, {Qt::Key_Down, 2}};
    for (const Step& step : steps) {
        QTest::keyClick(fitted, step.key);
        EXPECT_EQ(fitted->currentIndex(), step.current) << QKeySequence(step.key).toString().toStdString();
    }
    QTest::keyClick(fitted, Qt::Key_Return);
    ASSERT_TRUE(content->openPanel());
    EXPECT_EQ(content->openPanel()->data().table.id, QStringLiteral("t3"));
}

TEST_F(FloorPlanViewTest, AWideSectionScrollsToItsEdgeTables)
{
    exec("UPDATE restaurant_tables SET position_x = 2340, position_y = 900 WHERE id = 't3'");
    exec("UPDATE restaurant_tables SET position_x = 0, position_y = 0 WHERE id = 't1'");
    auto content = make({}, {800, 700});
    click(content.get(), QStringLiteral("floorPill_ground"));
    click(content.get(), QStringLiteral("sectionChip_hall"));
    FittedTablesView* fitted = content->floorPlanView()->fittedPlan();
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(fitted->placement().scale, 0.4);
    auto* scroll = content->findChild<QScrollArea*>(QStringLiteral("planScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_GT(fitted->width(), scroll->viewport()->width()) << "the drawing overflows and scrolls";
    for (int i = 0; i < int(fitted->tables().size()); ++i) {
        EXPECT_TRUE(fitted->rect().contains(fitted->tileRect(i).toRect())) << "every table can be reached, " << i;
    }
}

// The edit badge's pencil sits before its word on the reading side, clear of
// it in both languages (in Arabic it was drawn over the word's first letter).
TEST_F(FloorPlanViewTest, TheEditBadgesPencilStandsBesideItsWord)
{
    const auto ltr = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        const bool arabic = QLatin1String(locale) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        TablesSelection::current().selectAllFloors();
        auto content = make();
        click(content.get(), QStringLiteral("floorPill_ground"));
        click(content.get(), QStringLiteral("sectionChip_hall"));
        click(content.get(), QStringLiteral("planEditToggle"));
        auto* badge = child<QLabel>(content.get(), QStringLiteral("editBadge"));
        ASSERT_TRUE(badge);
        auto* pencil = badge->findChild<QLabel*>(QStringLiteral("editBadgeIcon"));
        ASSERT_TRUE(pencil);
        pencil->hide();
        const QImage word = badge->grab().toImage();
        pencil->show();
        const QColor fill(word.pixel(word.width() / 2, 1));
        int first = word.width(), last = -1;
        for (int x = 0; x < word.width(); ++x)
            for (int y = 0; y < word.height(); ++y)
                if (toneContrast(QColor(word.pixel(x, y)), fill) > 2.0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0) << "no word drawn";
        const QRect icon = pencil->geometry();
        if (arabic) EXPECT_GE(icon.left(), last + 2) << "the pencil covers the word";
        else EXPECT_LE(icon.right(), first - 2) << "the pencil covers the word";
    }
}

TEST_F(FloorPlanViewTest, GrabsInEnglishAndArabic)
{
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        TablesSelection::current().selectAllFloors();
        auto content = make();
        const QString suffix = QLatin1Char('_') + QString::fromLatin1(locale);
        test::grabToPng(content.get(), QStringLiteral("floor_plan_all_floors") + suffix);
        click(content.get(), QStringLiteral("floorPill_ground"));
        test::grabToPng(content.get(), QStringLiteral("floor_plan_all_sections") + suffix);
        click(content.get(), QStringLiteral("sectionChip_hall"));
        test::grabToPng(content.get(), QStringLiteral("floor_plan_section") + suffix);
        click(content.get(), QStringLiteral("planEditToggle"));
        test::grabToPng(content.get(), QStringLiteral("floor_plan_edit_zoom1") + suffix);
        content->floorPlanView()->editCanvas()->setView(2, QPointF(-20, -20));
        test::grabToPng(content.get(), QStringLiteral("floor_plan_edit_zoom2") + suffix);
        content->toggleEditMode();
        settle();
        content->resize(450, 600);
        settle();
        test::grabToPng(content.get(), QStringLiteral("floor_plan_narrow") + suffix);
    }
}

TEST_F(FloorPlanViewTest, TheOverviewDrawsEverySectionsTablesWhenItFirstShows)
{
    // The widths of the till's side panel and of the whole page: no resize after the first showing.
    for (const QSize size : {QSize(380, 600), QSize(900, 600)}) {
        TablesManagementOptions options;
        options.embedded = true;
        auto content = make(options, size);
        auto* overview = child<QWidget>(content.get(), QStringLiteral("allFloorsView"));
        ASSERT_TRUE(overview) << size.width();
        const auto drawings = overview->findChildren<FittedTablesView*>(QStringLiteral("sectionDrawing"));
        ASSERT_EQ(drawings.size(), 2) << size.width();
        for (FittedTablesView* drawing : drawings) {
            ASSERT_FALSE(drawing->tables().empty());
            EXPECT_TRUE(drawing->isVisible()) << size.width();
            // Every table drawn lies inside what its panel shows of the drawing
            // (the overview itself may scroll a panel out of sight).
            const QWidget* viewport = drawing->parentWidget();
            const QRect shown = QRect(drawing->mapFrom(viewport, QPoint(0, 0)), viewport->size()) & drawing->rect();
            for (int i = 0; i < int(drawing->tables().size()); ++i) {
                EXPECT_TRUE(shown.contains(drawing->tileRect(i).toAlignedRect()))
                    << size.width() << " " << drawing->tables()[std::size_t(i)].name.toStdString() << " shown "
                    << shown.height();
            }
        }
    }
}

// In Arabic a Latin floor or section name on a pill keeps its own order: a
// closing quote or full stop stays at its end instead of jumping to the
// pill's far side ("\"Main \"A" for "Main \"A\"").
TEST_F(FloorPlanViewTest, LatinNamesOnArabicPillsKeepTheirOrder)
{
    const QString floorName = QStringLiteral("Main \"A\"");
    const QString sectionName = QStringLiteral("Bar.");
    exec("UPDATE floors SET name = ? WHERE id = 'ground'", {floorName});
    exec("UPDATE sections SET name = ? WHERE id = 'hall'", {sectionName});
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto content = make();
    content->setLayoutDirection(Qt::RightToLeft);
    click(content.get(), QStringLiteral("floorPill_ground"));
    auto* floorPill = child<QToolButton>(content.get(), QStringLiteral("floorPill_ground"));
    auto* sectionChip = child<QToolButton>(content.get(), QStringLiteral("sectionChip_hall"));
    ASSERT_TRUE(floorPill && sectionChip);
    EXPECT_EQ(floorPill->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(test::drawnAsWritten(floorPill->text(), floorName, floorPill->font())) << floorPill->text().toStdString();
    EXPECT_TRUE(test::drawnAsWritten(sectionChip->text(), sectionName, sectionChip->font())) << sectionChip->text().toStdString();

    // Narrow, the floors are a drop-down list.
    content->resize(450, 600);
    settle();
    auto* dropDown = child<QComboBox>(content.get(), QStringLiteral("floorDropDown"));
    ASSERT_TRUE(dropDown);
    const int ground = dropDown->findData(QStringLiteral("ground"));
    ASSERT_GT(ground, 0);
    EXPECT_TRUE(test::drawnAsWritten(dropDown->itemText(ground), floorName, dropDown->font()))
        << dropDown->itemText(ground).toStdString();
}

}  // namespace
