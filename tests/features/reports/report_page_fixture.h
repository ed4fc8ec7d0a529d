// The reports screen offscreen over a real business file: the page fixture
// (a fixed clock, pages kept until the end of the test) and the helpers that
// find what the page shows.
#pragma once

#include "app/features/reports/widgets/distribution_entry_face.h"
#include "app/features/reports/widgets/month_grid_date_picker.h"
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_cache.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "tests/features/reports/report_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace orvo::test {


// Lets the rebuilt views show and the replaced ones go.
inline void settle()
{
    // A plain processEvents() may leave deleteLater() objects alive, so they are flushed by name.
    // The second flush takes the widgets that handlers run by processEvents() have just let go;
    // without it a replaced entry could still be found and counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Matches both the object name and the type T. Since settling can delete widgets, pointers from an
// earlier call may be dangling after the next one.
template <typename T = QWidget>
QList<T*> named(const QWidget* root, const QString& name)
{
    settle();
    QList<T*> out;
    for (T* w : root->findChildren<T*>(name)) {
        // Visibility is judged relative to the window, so a widget counts unless it or a parent
        // below the window is hidden.
        if (w->isVisibleTo(root->window())) out << w;
    }
    return out;
}

// Texts come grouped by kind of widget, not in screen order, and repeated texts stay repeated.
inline QStringList shownTexts(const QWidget* root)
{
    settle();
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (l->isVisibleTo(root->window()) && !l->text().isEmpty()) out << l->text();
    }
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(root->window()) && !b->text().isEmpty()) out << b->text();
    }
    // Distribution entries paint their texts.
    for (const auto* face : root->findChildren<DistributionEntryFace*>()) {
        if (face->isVisibleTo(root->window())) out << face->texts();
    }
    for (const auto* footer : root->findChildren<DistributionEntryFooter*>()) {
        if (footer->isVisibleTo(root->window())) out << footer->texts();
    }
    return out;
}

inline bool shows(const QWidget* root, const QString& text)
{
    // Compares whole texts, case included: "Tea" is not found in a label reading "Iced Tea".
    return shownTexts(root).contains(text);
}

// The future is already finished when returned, with the outcome's second member
// value-initialised.
template <typename T>
QFuture<ReportOutcome<T>> ready(T value)
{
    return QtFuture::makeReadyFuture(ReportOutcome<T>{std::move(value), {}});
}

// Picks `grouping` (its name, "product") from the menu of an expand button.
inline void expandBy(QToolButton* button, const QString& grouping)
{
    button->click();
    auto* menu = button->findChild<QMenu*>();
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    const auto it = std::find_if(actions.begin(), actions.end(),
                                 [&](QAction* a) { return a->data().toString() == grouping; });
    ASSERT_NE(it, actions.end()) << grouping.toStdString();
    (*it)->trigger();
    // Triggering an action from code does not close the popup, so it is closed here.
    menu->close();
}

// The texts of each third-level section on show.
inline QList<QStringList> thirdLevelTexts(const QWidget* root)
{
    QList<QStringList> out;
    // Each call settles and builds a new list, so iterators from two calls must not be paired.
    // Unlike shownTexts(), labels inside a section are taken even when hidden or empty.
    for (const QWidget* section : named(root, QStringLiteral("nestedNestedSection"))) {
        QStringList texts;
        for (const QLabel* l : section->findChildren<QLabel*>()) texts << l->text();
        out << texts;
    }
    return out;
}

class SalesReportPageTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        AppTheme::setCurrent(AppTheme::lightTheme());
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        // Reads the member at each call, so a test can move the time by assigning `now`. It
        // captures the fixture, which must therefore outlive every use of the clock.
        clock.now = [this] { return now; };
        clock.firstDayOfWeek = Qt::Monday;
    }
    void TearDown() override
    {
        // Pages go first, while the base fixture they were opened over is still set up.
        pages.clear();
        ReportFixture::TearDown();
        // The locale is static state, so a test that switched it must not pass it on.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }

    // The fixture owns the page; the returned pointer holds until TearDown(), even when opening
    // more pages makes the vector grow.
    SalesReportPage* open(ReportRequests requests = {})
    {
        auto page = std::make_unique<SalesReportPage>(clock, std::move(requests));
        page->resize(1280, 900);
        page->show();
        pages.push_back(std::move(page));
        return pages.back().get();
    }
    // Returns at once if the stage already reads "Complete", so it proves a new load only when the
    // call that started it has already changed the stage. Gives false after ten seconds.
    static bool loaded(SalesReportPage* page)
    {
        return QTest::qWaitFor([page] { return page->state().loadingStage == QLatin1String("Complete"); }, 10000);
    }
    void addSales(int count, double total = 25.0)
    {
        for (int i = 0; i < count; ++i) {
            DocumentSpec d;
            // Sales are a minute apart from 09:00: three fall at 09:00, 09:01 and 09:02. Beyond
            // 900 they run into the next day.
            d.date = QDateTime(QDate(2025, 5, 3), QTime(9, 0)).addSecs(60 * i);
            d.total = total;
            addDocument(d, {LineSpec{QStringLiteral("p-coffee"), QStringLiteral("Coffee"), 1, total, 10}});
        }
    }

    void addEveryTabData()
    {
        addCustomer(QStringLiteral("v-nour"), QStringLiteral("Nour Supplies"));
        for (int i = 0; i < 4; ++i) {
            DocumentSpec d;
            // Alternates the months: 3 April, 4 May, 5 April, 6 May.
            d.date = QDateTime(QDate(2025, 4 + i % 2, 3 + i), QTime(11, 0));
            d.total = 30 + 10 * i;
            d.customerId = i % 2 ? QStringLiteral("c-rana") : QStringLiteral("c-sami");
            if (i == 0) addCustomer(QStringLiteral("c-sami"), QStringLiteral("Sami"));
            // The lines add up to the document's total: for i = 2, 2 × 10 + 1 × 30 = 50, as 30 +
            // 10 × 2 gives.
            addDocument(d, {LineSpec{QStringLiteral("p-coffee"), QStringLiteral("Coffee"), 2, 10, 4},
                            LineSpec{QStringLiteral("p-tea"), QStringLiteral("Tea"), 1, 10 + 10.0 * i, 3}});
        }
        DocumentSpec purchase;
        purchase.customerId = QStringLiteral("v-nour");
        purchase.orderType = QStringLiteral("purchaseOrder");
        purchase.total = 120;
        addDocument(purchase, {LineSpec{QStringLiteral("p-coffee"), QStringLiteral("Coffee"), 30, 4, 4}});
        addExpense(QStringLiteral("e-rent"), 40, QDateTime(QDate(2025, 5, 10), QTime(9, 0)));
    }

    QDateTime now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));  // a Monday
    ReportClock clock;
    // Declared last, so it is destroyed before the clock and `now`.
    std::vector<std::unique_ptr<SalesReportPage>> pages;
};

}  // namespace orvo::test
