// A name, note or address typed as markup shows in its tooltip as typed, on
// the places a user hovers: a report's distribution card and its shortened
// names, a warehouse's card, a shortened title, a list's cell.
#include "app/features/hr/pages/timesheet_grid_model.h"
#include "app/features/hr/widgets/elided_title.h"
#include "app/features/reports/widgets/distribution_entry_face.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/tooltip_fit.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo {
namespace {

// The text Qt's tooltip label shows, read as a person reads it.
QLabel* shownTipLabel()
{
    // Qt draws a tooltip in a top-level window of its own private class, which derives from
    // QLabel. It can therefore be found only by class name, and the cast is valid. A label that
    // exists but is hidden does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return static_cast<QLabel*>(w);
    return nullptr;
}

// Makes the same choice QLabel makes between plain and rich text, then gives the characters a
// reader sees. A tip holding "&lt;b&gt;Tea&lt;/b&gt;" in rich text reads as "<b>Tea</b>", while a
// raw "<b>Tea</b>" reads as "Tea" and so fails a comparison with what was typed.
QString readAs(const QLabel& tip)
{
    const QString text = tip.text();
    const bool rich = tip.textFormat() == Qt::RichText || (tip.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Hovers `widget` at `at` as the application does, and returns the shown tip.
QLabel* hover(QWidget* widget, QPoint at)
{
    QToolTip::hideText();
    // The event carries the point both in the widget's coordinates and on the screen. It is sent
    // directly, so neither the real pointer nor Qt's hover delay plays a part.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    QLabel* tip = nullptr;
    // The predicate also stores the label it finds, so a success returns that label. After 2000 ms
    // without a visible tip the result is null.
    return QTest::qWaitFor([&] { return (tip = shownTipLabel()) != nullptr; }, 2000) ? tip : nullptr;
}

// The HR fixture supplies the database and the context that the warehouse and timesheet cases use.
// This class adds the theme and the application's tooltip fitting.
class PlainToolTipTest : public test::HrServiceFixture {
protected:
    void SetUp() override
    {
        test::HrServiceFixture::SetUp();
        test::applyTheme();
        TooltipFit::install(*qApp);
    }
    void TearDown() override
    {
        QToolTip::hideText();
        // Workers still reading the file finish before it goes.
        orvo::workerPool()->waitForDone();
        test::HrServiceFixture::TearDown();
    }
};

// Where the tip shows: the widget hovered and the point, made for `typed`.
struct Hovered {
    // Stays null when a case could not bring its text on screen, which the test reports as a
    // failure. The point is in this widget's own coordinates.
    QWidget* widget = nullptr;
    QPoint at;
};

TEST_F(PlainToolTipTest, StoredTextsShowInTheirTooltipsAsTyped)
{
    // Owns each shown widget until the test body ends. They are gone before TearDown runs, so no
    // page outlives the database it reads.
    std::vector<std::unique_ptr<QWidget>> keep;
    auto shown = [&](QWidget* w, QSize size) {
        keep.emplace_back(w);
        w->resize(size);
        w->show();
        return w;
    };
    struct Case {
        const char* place;
        QString typed;
        // Called only when the loop reaches the case, so its widget and its rows do not exist
        // before then.
        std::function<Hovered(const QString&)> make;
    };
    const std::vector<Case> cases{
        {"a report's distribution card", QStringLiteral("<b>Tea</b> & <i>Milk</i>"),
         [&](const QString& typed) {
             QWidget* face = shown(new DistributionEntryFace({typed, QStringLiteral("3"), std::nullopt,
                                                              QStringLiteral("10.00"), Qt::blue}),
                                   QSize(300, 60));
             return Hovered{face, QPoint(20, 20)};
         }},
        {"a report's shortened name, two lines kept", QStringLiteral("<img src=\"x.png\">  Tea\nsecond line"),
         [&](const QString& typed) {
             // This text has two spaces in a row and a line break, which HTML would normally fold
             // into single spaces. The comparison therefore covers spacing as well as tags.
             QWidget* label = shown(ReportUi::elided(typed, 12), QSize(60, 20));
             return Hovered{label, QPoint(10, 10)};
         }},
        {"a shortened title, read from the right",
         QStringLiteral("\u0634\u0627\u064A <b>\u0623\u062E\u0636\u0631</b> \u0637\u0648\u064A\u0644 \u062C\u062F\u0627 "
                        "\u0644\u0627 \u064A\u062A\u0633\u0639"),
         [&](const QString& typed) {
             auto* title = new ElidedTitle;
             title->setFullText(typed);
             shown(title, QSize(60, 24));
             return Hovered{title, QPoint(10, 10)};
         }},
        {"a warehouse's card", QStringLiteral("<img src=\"x.png\"> <b>Quay</b> 4"),
         [&](const QString& typed) -> Hovered {
             db::WarehousesCompanion w;
             w.id = QStringLiteral("shop");
             w.code = QStringLiteral("SHOP");
             w.name = QStringLiteral("Shop");
             w.isActive = true;
             WarehouseService(*db).createWarehouse(w);
             // The text is bound as a parameter, so its quotation marks need no escaping. It has
             // to be stored before the page is built, because the page shows what it loads.
             db->connection().execute("UPDATE warehouses SET address = ?", {typed});
             auto* page = new WarehouseManagementPage(*db);
             shown(page, QSize(800, 500));
             // The rows arrive later, so wait for the badge to count the one warehouse. A timeout
             // returns an empty Hovered.
             if (!QTest::qWaitFor([&] { return page->badgeText() == QLatin1String("1"); }, 5000)) return {};
             // The name and code are "Shop" and "SHOP", so "Quay" picks out the label showing the
             // address.
             for (QLabel* l : page->findChildren<QLabel*>())
                 if (l->text().contains(QLatin1String("Quay"))) return Hovered{l, QPoint(5, 5)};
             return {};
         }},
        {"a list's cell", QStringLiteral("<u>Sara</u> &lt;Ali&gt;"),
         [&](const QString& typed) -> Hovered {
             // The typed name already holds "&lt;" and "&gt;". They must show as those very
             // characters, so the ampersands need escaping too and not just the tags.
             auto* model = new TimesheetGridModel(context());
             TimesheetGridRow row;
             row.employeeId = QStringLiteral("e1");
             row.name = typed;
             model->setWeek(QDate(2026, 1, 5), {row});
             auto* view = new QTableView;
             model->setParent(view);
             view->setModel(model);
             shown(view, QSize(500, 200));
             // Item views handle tooltips on their viewport, and visualRect gives viewport
             // coordinates, so the event goes there and not to the view itself.
             return Hovered{view->viewport(), view->visualRect(model->index(0, 0)).center()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        const Hovered hovered = c.make(c.typed);
        ASSERT_TRUE(hovered.widget);
        QLabel* tip = hover(hovered.widget, hovered.at);
        ASSERT_TRUE(tip) << "no tooltip shown";
        // Only the end is compared, which lets a place put words of its own before the typed text.
        EXPECT_TRUE(readAs(*tip).endsWith(c.typed)) << "shown: " << readAs(*tip).toStdString();
        EXPECT_EQ(tip->layoutDirection(), c.typed.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// What Qt shows plain stays the very same text, so its tip sizes as before.
TEST(PlainToolTip, PlainTextsStayAsTheyAre)
{
    // "a < b" holds an opening bracket that nothing closes, so Qt does not take it for markup. The
    // empty text must stay empty.
    for (const QString& text : {QString(), QStringLiteral("Tea & Milk"), QStringLiteral("a < b\nline two"),
                                QStringLiteral("\u0634\u0627\u064A")})
        EXPECT_EQ(plainToolTip(text), text);
}

}  // namespace
}  // namespace orvo
