// Payroll exports on a real file with a set clock: the confirmation keeps
// when the data left, the tab's cards, filter, search and confirm button,
// the delete question, the create dialog's period rules, and the empty
// states that offer an add.
#include "app/features/hr/pages/accrual_rules_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/features/hr/pages/payroll_exports_page.h"
#include "app/features/hr/pages/pay_records_pages.h"
#include "app/features/hr/services/payroll_export_service.h"
#include "app/features/hr/widgets/hr_form_dialog.h"
#include "app/theme/app_theme.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/pages/hr_empty_state_check.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"
#include "tests/pages/page_test_theme.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using D = sql::DateTime;

// Gives each case an active employee, e1, and a terminated one, left, so that both the names on
// old exports and the dialog's choice of employees can be checked.
class PayrollExports : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
        addEmployee(QStringLiteral("left"), QStringLiteral("Khoury"), QStringLiteral("terminated"));
    }
    // Creates the export through the service, then overwrites its status by SQL, so a case can
    // have any status, even an odd spelling such as "Exported". `start` is used for both ends of
    // the period, which is why cards read "Apr 1, 2026 - Apr 1, 2026".
    QString add(const QString& employee, const D& start, const QString& status, const QString& vendor = "ADP",
                const std::optional<QString>& error = std::nullopt)
    {
        const auto made = PayrollExportService(context()).createExport(employee, start, start, vendor, "CSV");
        // A pending export has no export time; the others get 1 June 2026 at 8:00, a fixed value
        // that the confirming cases look for afterwards. The data 'x' is a marker for the same
        // purpose.
        db->connection().execute(
            "UPDATE payroll_exports SET status = ?, exported_at = ?, error_message = ?, export_data = 'x' WHERE id = ?",
            {status, status == "pending" ? sql::SqlValue() : sql::SqlValue(D::fromLocal(2026, 6, 1, 8)),
             error ? sql::SqlValue(*error) : sql::SqlValue(), made.id});
        return made.id;
    }
    // The caller owns the page. It comes back loaded, because the wait runs the event loop until
    // loading ends; on a timeout the case is marked as failed and the page is returned anyway.
    std::unique_ptr<HrRecordPage> openPage()
    {
        std::unique_ptr<HrRecordPage> page(makePayrollExportsPage(context()));
        page->resize(900, 520);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        return page;
    }
};

TEST_F(PayrollExports, ConfirmingKeepsWhenTheDataLeft)
{
    // The export starts with an error message so that its clearing by the confirmation can be
    // seen.
    const QString id = add("e1", D::fromLocal(2026, 5, 1), "exported", "ADP", QStringLiteral("late file"));
    // Counted after the export was added, so that the checks below see just the requests made by
    // the status change.
    const int syncs = syncRequests;
    ASSERT_TRUE(PayrollExportService(context()).updateExportStatus(id, now));
    const auto row = db->payrollExports().findByKey(id);
    EXPECT_EQ(row->status, "confirmed");
    EXPECT_EQ(row->confirmedAt, now);
    EXPECT_FALSE(row->errorMessage);
    // Confirming writes its own time and must leave the earlier export time and the exported data
    // as add() stored them.
    EXPECT_EQ(row->exportedAt, D::fromLocal(2026, 6, 1, 8));
    EXPECT_EQ(row->exportData, QStringLiteral("x"));
    // The changed row is marked as not yet pushed and exactly one sync is requested; without the
    // mark the row would not count as waiting to be sent.
    EXPECT_FALSE(row->isPushed);
    EXPECT_EQ(syncRequests, syncs + 1);
    // An unknown id gives false and asks for no sync, so the count stays where the first call left
    // it.
    EXPECT_FALSE(PayrollExportService(context()).updateExportStatus(QStringLiteral("missing"), now));
    EXPECT_EQ(syncRequests, syncs + 1);
}

TEST_F(PayrollExports, TheTabFiltersSearchesConfirmsAndDeletes)
{
    // The periods start in May, April and March, and the tab lists the newest first, so this
    // export is row 0, the failed one row 1 and the one without an employee row 2.
    const QString exported = add("e1", D::fromLocal(2026, 5, 1), "exported", "Gusto");
    add("left", D::fromLocal(2026, 4, 1), "error", "ADP", QStringLiteral("vendor refused"));
    // The sync can bring an export whose employee row is not here.
    db->connection().execute("PRAGMA foreign_keys = OFF");
    add("nobody", D::fromLocal(2026, 3, 1), "pending", "Paychex");
    // SQLite does not check existing rows when enforcement comes back on, so the export for
    // "nobody" stays while later writes are checked again.
    db->connection().execute("PRAGMA foreign_keys = ON");
    auto page = openPage();
    const auto* model = page->listModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->cardAt(0).title, "Fe1 Haddad");
    EXPECT_EQ(model->cardAt(0).badge, "Exported");
    EXPECT_TRUE(model->cardAt(0).canComplete);
    EXPECT_EQ(model->cardAt(0).chips, (QStringList{"Gusto", "CSV"}));
    EXPECT_EQ(model->cardAt(1).title, "Fleft Khoury") << "a former employee keeps a name";
    EXPECT_EQ(model->cardAt(1).subtitle, "Apr 1, 2026 - Apr 1, 2026");
    EXPECT_EQ(model->cardAt(1).alert, "vendor refused") << "the failure on a line of its own";
    EXPECT_TRUE(model->cardAt(0).alert.isEmpty());
    // Its row is the taller by that line; the others keep their height.
    EXPECT_GT(page->cardRect(1).height(), page->cardRect(0).height());
    EXPECT_EQ(page->cardRect(2).height(), page->cardRect(0).height());
    EXPECT_FALSE(model->cardAt(1).canComplete);
    // The card says "Unknown Employee" where the delete question further down says just "Unknown";
    // the two texts are separate.
    EXPECT_EQ(model->cardAt(2).title, "Unknown Employee");
    EXPECT_EQ(model->cardAt(2).badge, "Pending");
    test::grabToPng(page.get(), QStringLiteral("hr_payroll_exports_page"));

    // Each entry is a search, a status filter and the number of rows left. Nothing is confirmed
    // yet, hence 0 for that filter, and "csv" finds all three because the format is searched along
    // with the name and the vendor.
    const std::vector<std::tuple<QString, QString, int>> queries{
        {"", "error", 1}, {"", "confirmed", 0}, {"haddad", "all", 1}, {"paychex", "all", 1}, {"csv", "all", 3}};
    for (const auto& [search, filter, count] : queries) {
        page->setValues(HrPageValues{search, filter});
        EXPECT_EQ(model->rowCount(), count) << search.toStdString() << " " << filter.toStdString();
    }
    // Brings all three rows back, so that rows 0 and 2 below are the Gusto and the Paychex exports
    // again.
    page->setValues(HrPageValues{QString(), QStringLiteral("all")});

    page->activate(0, HrCardAction::complete);
    // The confirmation finishes through the event loop, so both the end of loading and the new
    // badge are awaited; the badge alone could be read while the page is still busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && model->cardAt(0).badge == "Confirmed"; }, 30000));
    EXPECT_EQ(db->payrollExports().findByKey(exported)->exportedAt, D::fromLocal(2026, 6, 1, 8));

    QStringList asked;
    // Answers the question with yes, so the delete goes ahead, and keeps its text for the
    // comparison.
    page->setConfirm([&](QWidget*, const QString&, const QString& text) {
        asked << text;
        return true;
    });
    page->activate(2, HrCardAction::remove);
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete the export for \"Unknown\" (Mar 1, 2026 - Mar 1, 2026)?"});
    // The row leaves the list some time after the answer, so the count is awaited, not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && model->rowCount() == 2; }, 30000));
}

TEST_F(PayrollExports, EachCardOffersTheStepItsStatusAllows)
{
    // Newest period first: the rows come in this order.
    struct Case {
        QString status;
        QString tip;  // empty: no step button
    };
    // The last case differs from the second by its capital letter alone: the status is compared
    // exactly, so it offers no step.
    const std::vector<Case> cases{{"pending", "Process Export"}, {"exported", "Confirm"}, {"confirmed", ""},
                                  {"error", ""}, {"Exported", ""}};
    QStringList ids;
    // The months run down from June (6 - 0) to February (6 - 4), so the newest-first order of the
    // tab matches the order of the cases and row i shows case i.
    for (int i = 0; i < int(cases.size()); ++i) ids << add("e1", D::fromLocal(2026, 6 - i, 1), cases[i].status);
    auto page = openPage();
    // A spy records signals from its creation on, so it has to be there before the first button is
    // activated.
    QSignalSpy messages(page.get(), &HrRecordPage::messageRequested);
    ASSERT_EQ(page->listModel()->rowCount(), int(cases.size()));
    for (int row = 0; row < int(cases.size()); ++row) {
        const Case& c = cases[row];
        // A step is offered exactly when the case names a tooltip, so this covers the cards
        // without a button as well.
        EXPECT_EQ(page->listModel()->cardAt(row).canComplete, !c.tip.isEmpty()) << c.status.toStdString();
        if (c.tip.isEmpty()) continue;
        EXPECT_EQ(page->toolTipAt(page->buttonRect(row, HrCardAction::complete).center()), c.tip)
            << c.status.toStdString();
    }
    EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::remove).center()), "Delete");

    // Processing happens on the remote side: the button only says so.
    const int syncs = syncRequests;
    page->activate(0, HrCardAction::complete);
    // Read without waiting: the message comes within the activation itself, and no loading is
    // started.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Export processing coming soon");
    EXPECT_FALSE(page->isLoading());
    const auto pending = db->payrollExports().findByKey(ids[0]);
    EXPECT_EQ(pending->status, "pending");
    EXPECT_EQ(syncRequests, syncs);

    // A status in another letter case has no step: a tap on its button's place does nothing.
    page->activate(4, HrCardAction::complete);
    // The count is still the one message from row 0, so the tap on row 4 neither told anything nor
    // confirmed the export.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(db->payrollExports().findByKey(ids[4])->status, "Exported");
}

TEST_F(PayrollExports, TheDialogPairsThePeriodAndTheChoicesAndWrapsItsNote)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        PayrollExportDialog dialog(context(), std::nullopt);
        // The direction is set on the dialog alone, before it is shown, so its first layout is
        // already the mirrored one and the rest of the program keeps its own.
        dialog.setLayoutDirection(direction);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The fields may sit in nested containers, so their positions are compared in the dialog's
        // coordinates, not in their parents'.
        const auto at = [&dialog](const QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)); };
        const auto* to = dialog.findChild<QLabel*>(QStringLiteral("exportStartBetween"));
        ASSERT_TRUE(to);
        EXPECT_EQ(to->text(), "to");
        const std::vector<std::tuple<const char*, const QWidget*, const QWidget*>> pairs{
            {"period", dialog.startField(), dialog.endField()}, {"choices", dialog.vendorField(), dialog.formatField()}};
        for (const auto& [what, first, second] : pairs) {
            EXPECT_EQ(at(first).y(), at(second).y()) << what << " side by side";
            // One comparison covers both directions: the first field must be further left when
            // reading from the left, and must not be when reading from the right.
            EXPECT_EQ(at(first).x() < at(second).x(), direction == Qt::LeftToRight) << what << " in reading order";
            EXPECT_GT(first->width(), 120) << what;
        }
        // Both middles come from whole-number halves, so a box and a label of different heights
        // may differ by one pixel though they are level.
        const int middle = at(dialog.startField()).y() + dialog.startField()->height() / 2;
        EXPECT_LE(std::abs(at(to).y() + to->height() / 2 - middle), 1) << "level with the boxes";
        // The long note wraps inside the form: nothing scrolls sideways.
        const auto* note = dialog.findChild<QLabel*>(QStringLiteral("exportNote"));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->wordWrap());
        for (const auto* area : dialog.findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        // The note's right edge must stay within the dialog; a label that did not wrap would grow
        // as wide as its text.
        EXPECT_LE(at(note).x() + note->width(), dialog.width());
        test::grabToPng(&dialog, direction == Qt::LeftToRight ? QStringLiteral("hr_payroll_export_dialog_pairs")
                                                              : QStringLiteral("hr_payroll_export_dialog_pairs_rtl"));
    }
}

namespace {

// The ink drawn in the room at one end of a date box (its symbol or its
// popup arrow), inside the box's frame: the rows and columns where any pixel
// stands out from the box's fill.
QRect buttonInk(QDateEdit* edit, bool atEnd)
{
    const QImage image = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The start's room reaches up to where the date's text begins.
    const auto* text = edit->findChild<QLineEdit*>();
    // The line edit inside the date box tells where the text begins; 32 pixels are assumed if
    // there is none.
    const int textLeft = text ? text->geometry().left() : 32;
    // In a box 200 pixels wide the end's room covers columns 168 to 195, which leaves out the
    // frame at the right. The start's room runs from column 2 to two before the text, and four
    // rows stay free above and below. The start is taken as the left side, so this fits boxes laid
    // out from the left.
    const QRect room(atEnd ? image.width() - 32 : 2, 4, atEnd ? 28 : textLeft - 3, image.height() - 8);
    // The room's top left pixel serves as the fill, so neither the symbol nor the frame may reach
    // it.
    const QRgb fill = image.pixel(atEnd ? room.left() : room.left(), room.top());
    // Starts as a null rectangle; uniting it with a pixel gives that pixel, so the result bounds
    // the ink and stays empty when nothing is drawn.
    QRect ink;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (test::contrastRatio(image.pixel(x, y), fill) > 1.4) ink |= QRect(x, y, 1, 1);
    return ink;
}

}  // namespace

// The pay period's boxes, as the people forms' other dates, start with a
// calendar symbol (a glyph some 15 px tall) and end in the drop-down arrow.
TEST_F(PayrollExports, ThePeriodsBoxesShowACalendarAtTheStartAndTheArrowAtTheEnd)
{
    const test::KeptTheme kept;
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        SCOPED_TRACE(theme().isDark() ? "dark" : "light");
        test::applyTheme(theme());
        // Both forms are built anew after the theme is applied, so each pass looks at boxes drawn
        // in that theme.
        PayrollExportDialog dialog(context(), std::nullopt);
        HrFormDialog other({QStringLiteral("Other"), QString(), QStringLiteral("Save"), QStringLiteral("thing")});
        // A date box from the general form, held to the same limits as the period's two boxes,
        // shows that they look alike.
        QDateEdit* plain = other.addDate(QStringLiteral("day"), QStringLiteral("Day"), QDate(2020, 1, 1), QDate(2100, 1, 1));
        dialog.show();
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        // The form opens with the keys in its one field; the glyphs are read
        // without the focused border, whose rounded corner enters the arrow's room.
        plain->clearFocus();
        for (QDateEdit* box : {dialog.startField(), dialog.endField(), plain}) {
            // The limits tell the two drawings apart: a calendar is at least 13 pixels in both
            // directions, the arrow at most 10 tall, so a calendar at the end would fail the
            // arrow's check.
            const QRect symbol = buttonInk(box, false);
            EXPECT_GE(symbol.height(), 13) << box->objectName().toStdString() << ": a calendar";
            EXPECT_GE(symbol.width(), 13) << box->objectName().toStdString();
            const QRect arrow = buttonInk(box, true);
            EXPECT_FALSE(arrow.isEmpty()) << box->objectName().toStdString() << ": the arrow is drawn";
            EXPECT_LE(arrow.height(), 10) << box->objectName().toStdString() << ": the arrow, not a calendar";
        }
        // The arrow opens the month.
        QTest::mouseClick(dialog.startField(), Qt::LeftButton, {},
                          QPoint(dialog.startField()->width() - 14, dialog.startField()->height() / 2));
        // The click lands 14 pixels from the right edge, inside the arrow's room. The popup may
        // take a moment to appear, so its month view is awaited.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.startField()->calendarWidget()->isVisible(); }, 5000));
        // The month view sits in a popup window of its own; closing that window keeps it from
        // staying open when the dialog goes away and the next theme starts.
        dialog.startField()->calendarWidget()->window()->close();
    }
}

namespace {

// `colour` at `alpha` over `ground`, as a pill's tint is painted.
QRgb tintOver(QRgb ground, QColor colour, int alpha)
{
    // Alpha 0 gives the ground and 255 the colour. For ground 255, colour 217 and alpha 30 the
    // step is -38 * 30 / 255, cut to -4, so the result is 251.
    const auto mix = [alpha](int g, int c) { return g + (c - g) * alpha / 255; };
    return qRgb(mix(qRed(ground), colour.red()), mix(qGreen(ground), colour.green()), mix(qBlue(ground), colour.blue()));
}

// Allows 3 steps in each channel for rounding in the painting: for an expected 251, values from
// 248 to 254 pass.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// Gives the smallest rectangle around all pixels in `band` close to `tint`, empty if there are
// none. Letters drawn on a pill leave no hole in it, but two pills of the same tint come out as
// one box.
QRect tintBox(const QImage& image, const QRect& band, QRgb tint)
{
    QRect box;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (near(image.pixel(x, y), tint)) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

// A card's status badge follows the name on the title line, a small gap
// after its last letter, in either direction; the vendor and format chips
// stand under the period from the reading start (both stood at the title
// line's trailing end). The name is in the theme's title colour, not the
// list's muted data colour, in both themes.
TEST_F(PayrollExports, TheBadgeFollowsTheNameInTheTitleColour)
{
    const test::KeptTheme kept;
    // A single pending export, so one card carries both the badge's tint and the vendor chip's,
    // searched for separately below.
    add("e1", D::fromLocal(2026, 6, 1), "pending");
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << (theme().isDark() ? "dark" : "light") << " " << int(direction));
            test::applyTheme(theme());
            const bool rtl = direction == Qt::RightToLeft;
            // Built here and not by openPage(), because the direction has to be set before the
            // page is shown, and the theme before it is built.
            std::unique_ptr<HrRecordPage> page(makePayrollExportsPage(context()));
            page->setLayoutDirection(direction);
            page->resize(900, 520);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
            ASSERT_EQ(page->listModel()->rowCount(), 1);
            const QImage image = page->listView()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect card = page->cardRect(0);
            // A point of bare card, 60 pixels in from the reading start and 10 above the bottom
            // edge. The tints and contrasts below are worked out from it, so it must not fall on
            // text or a chip.
            const QRgb ground = image.pixel(rtl ? card.right() - 60 : card.left() + 60, card.bottom() - 10);
            // The title line between the leading circle and the card's buttons.
            const QRect done = page->buttonRect(0, HrCardAction::complete);
            // A QRect made from two points includes both corners. 70 pixels skip the leading
            // circle and 4 keep clear of the button, which stands at the left end when reading
            // from the right.
            const QRect band = rtl ? QRect(QPoint(done.right() + 4, card.top() + 8), QPoint(card.right() - 70, card.bottom() - 8))
                                   : QRect(QPoint(card.left() + 70, card.top() + 8), QPoint(done.left() - 4, card.bottom() - 8));
            // The tint is mixed over the ground just sampled, so the same lines find the pills on
            // the light and on the dark card.
            const QRect badge = tintBox(image, band, tintOver(ground, QColor(0xD9, 0x77, 0x06), 30));
            const QRect vendor = tintBox(image, band, tintOver(ground, QColor(0x3B, 0x82, 0xF6), 30));
            ASSERT_FALSE(badge.isEmpty()) << "the badge";
            ASSERT_FALSE(vendor.isEmpty()) << "the chips";
            // The name's ink nearest the badge, on the title's side of it.
            int gap = -1;
            // Steps away from the badge towards the name until a column has ink at the badge's
            // height. Ink at step 7 means 6 empty columns. If 59 steps find none, the gap stays -1
            // and fails the lower limit.
            for (int step = 1; step < 60 && gap < 0; ++step) {
                const int x = rtl ? badge.right() + step : badge.left() - step;
                for (int y = badge.top(); y <= badge.bottom(); ++y)
                    if (test::contrastRatio(image.pixel(x, y), ground) > 2.0) {
                        gap = step - 1;
                        break;
                    }
            }
            EXPECT_GE(gap, 3) << "the badge is apart from the name";
            EXPECT_LE(gap, 14) << "the badge follows the name";
            // The vendor and format chips on their own line under the period, from the reading start.
            EXPECT_GT(vendor.top(), badge.bottom() + 16) << "the chips under the title and period";
            // The badge comes after the name while the chips begin where reading starts, so the
            // chips must reach at least 40 pixels further towards that side than the badge does.
            if (rtl) EXPECT_GE(vendor.right(), badge.right() + 40) << "the chips from the reading start";
            else EXPECT_LE(vendor.left(), badge.left() - 40) << "the chips from the reading start";
            // The name, between the leading circle and the badge.
            const QRect name = rtl ? QRect(QPoint(badge.right() + 2, band.top()), QPoint(band.right(), band.top() + 22))
                                   : QRect(QPoint(band.left(), band.top()), QPoint(badge.left() - 2, band.top() + 22));
            const double title = test::contrastRatio(theme().text.titleMedium.color.rgb(), ground);
            // Smoothed thin letters seldom reach their full colour, so 70 percent of the title
            // colour's own contrast is enough: a colour of 10 to 1 asks for 7 to 1 in the picture.
            EXPECT_GE(test::textContrast(image, name), 0.7 * title) << "the name in the title colour";
        }
    }
}

TEST_F(PayrollExports, AFailedCreateSaysCreatingAndKeepsTheInput)
{
    PayrollExportDialog dialog(context(), std::nullopt);
    // With an employee chosen the dialog's own check passes, so the failure below comes from the
    // insert.
    dialog.employeeField()->select(QStringLiteral("e1"));
    QSignalSpy shown(&dialog, &HrFormDialog::messageShown);
    // The trigger aborts each insert into the table with its own text, and that text must come
    // back at the end of the dialog's message.
    db->connection().execute("CREATE TRIGGER refuse BEFORE INSERT ON payroll_exports BEGIN "
                             "SELECT RAISE(ABORT, 'disk refused'); END");
    dialog.submit();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "Error creating export: disk refused");
    // The dialog must not close as accepted, or the entered values would be lost together with the
    // export.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.employeeField()->value(), QStringLiteral("e1")) << "the input stays";
    EXPECT_EQ(count("payroll_exports"), 0);
}

TEST_F(PayrollExports, TheDialogsPeriod)
{
    // A leap year and an ordinary one: a start on 20 February plus fourteen days is 5 March in
    // 2028, when February has 29 days, and 6 March in 2027.
    for (const auto& [year, end] : {std::pair{2028, QDate(2028, 3, 5)}, std::pair{2027, QDate(2027, 3, 6)}}) {
        // The clock is set before the dialog is built, because the dialog takes its first period
        // and its date limits from it.
        now = D::fromLocal(year, 3, 1, 10);
        PayrollExportDialog dialog(context(), std::nullopt);
        EXPECT_EQ(dialog.periodEnd(), now);
        // Fourteen days before 1 March is 16 February in 2028 and 15 February in 2027. The first
        // period keeps the clock's hour, 10:00, at both ends.
        const QDate twoWeeksBefore = QDate(year, 3, 1).addDays(-14);
        EXPECT_EQ(dialog.periodStart(), D::fromLocal(year, 2, twoWeeksBefore.day(), 10)) << "fourteen days before";
        EXPECT_EQ(dialog.endField()->maximumDate(), QDate(year, 3, 31)) << "thirty days after today";
        EXPECT_EQ(dialog.startField()->maximumDate(), QDate(year, 3, 1));
        // The start moves back first, so that 10 February does not fall before it. Moving the
        // start on to the 20th then passes the end, which the dialog answers by setting the end
        // fourteen days after the new start.
        dialog.startField()->setDate(QDate(year, 2, 1));
        dialog.endField()->setDate(QDate(year, 2, 10));
        dialog.startField()->setDate(QDate(year, 2, 20));
        // A date that was set through the boxes stands at midnight, so no hour is expected here,
        // unlike in the first period.
        EXPECT_EQ(dialog.periodEnd(), D::fromLocal(year, end.month(), end.day())) << year;
        EXPECT_EQ(dialog.endField()->date(), end);
    }

    // The clock still stands at 1 March 2027 from the last pass of the loop.
    PayrollExportDialog dialog(context(), std::nullopt);
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("exportEmployee"), "Please select an employee");
    EXPECT_EQ(count("payroll_exports"), 0);
    // The fixture has two employees; the terminated one is not offered, although the exports tab
    // still shows such a person's name on old exports.
    EXPECT_EQ(dialog.employeeField()->count(), 1) << "active employees only";
    dialog.employeeField()->select(QStringLiteral("e1"));
    dialog.formatField()->select(QStringLiteral("JSON"));
    test::grabToPng(&dialog, QStringLiteral("hr_payroll_export_dialog"));
    // The same dialog is submitted again after its refusal, so a failed check must leave it
    // usable.
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto made = PayrollExportService(context()).getAllExports();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].status, "pending");
    // The vendor was not touched, so this is the dialog's preset choice, while the format is the
    // one selected above.
    EXPECT_EQ(made[0].vendorName, "ADP");
    EXPECT_EQ(made[0].exportFormat, "JSON");
}

TEST_F(PayrollExports, EmptyStatesOfferAddWhereTheTabAdds)
{
    using Maker = HrRecordPage* (*)(const HrServiceContext&);
    // The maker is a plain function pointer, so a new page is built for each case; a null button
    // and dialog mark the tabs whose empty state offers no add.
    struct Case {
        Maker make;
        const char* button;  // none: no button
        const char* dialog;
    };
    // The dialogs are given by class name with the namespace in front, the form in which Qt's
    // meta-object names a class.
    const Case cases[] = {{makeAccrualRulesPage, "Add Accrual Rule", "orvo::AccrualRuleDialog"},
                          {makePayrollExportsPage, "Create Export", "orvo::PayrollExportDialog"},
                          {makePayslipsPage, nullptr, nullptr},
                          {makeBenefitsPage, nullptr, nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<HrRecordPage> page(c.make(context()));
        page->resize(900, 520);
        page->show();
        // Nothing was added in this case, so each page ends up empty; the wait makes sure that it
        // is the empty state being checked and not a page still loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        test::expectEmptyStateAdd(*page, c.button, c.dialog);
    }
}

}  // namespace
