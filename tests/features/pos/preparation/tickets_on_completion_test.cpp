// The till's completion starts the kitchen tickets of a stored order when the
// preparation printers are switched on, without waiting for them.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/core/feature_manager.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/models/money_settings.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "tests/support/temp_env.h"
#include "tests/support/feature_switches.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace orvo {
namespace {

// Runs the real completion service over cart tabs, drafts and a user's file, and replaces only the
// print dialog. Tests complete orders through completeTea and read the started tickets from jobs_.
class TicketsOnCompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        test::handAllFeatureSwitches();
        // The manager is one instance for the whole process, so switches from an earlier test are
        // dropped here and again in TearDown.
        FeatureManager::instance().resetForTesting();
        AppDatabase::reinitializeForUser(QStringLiteral("till"));
        FeatureManager::instance().initialize();
        MoneySettings::load(MoneySettings());
        sql::Connection& c = AppDatabase::getInstance().connection();
        c.execute("INSERT INTO products (id, name, price, cost, category_name) VALUES ('tea', 'Tea', 2, 1, 'Drinks')");
        // With no system printer URL, its tickets go to the dialog handler below; with no category
        // filter, the tea is on them.
        c.execute("INSERT INTO preparation_printers (id, name, paper_width, auto_print) VALUES ('k', 'Kitchen', 80, 1)");
        PdfPrintDialog::setHandler([this](const QString& job, const QSizeF&) {
            jobs_ << job;
            return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, dir_.filePath(job)});
        });
        drafts_ = std::make_unique<DraftCartService>(AppDatabase::pathFor(QStringLiteral("till")));
        tabs_ = std::make_unique<CartTabs>(*drafts_);
        auto restored = tabs_->restoreDrafts({}, {});
        // Restoring runs asynchronously and must be over before the next line can tell whether
        // there is an active tab. completeTea needs one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return restored.isFinished(); }, 30000));
        if (!tabs_->active()) tabs_->createNewSession();
        // The till asks the switch at each completion, as this does.
        completion_ = std::make_unique<OrderCompletionService>(AppDatabase::getInstance(), *tabs_, [] {
            return FeatureManager::instance().isFeatureEnabled(QStringLiteral("preparation_printer"));
        });
    }
    // Released in the reverse of the order they were built, since the completion service was given
    // the tabs and the tabs were given the drafts. The handler captures this and must go before
    // the fixture does.
    void TearDown() override
    {
        completion_.reset();
        tabs_.reset();
        drafts_.reset();
        PdfPrintDialog::setHandler({});
        FeatureManager::instance().resetForTesting();
        AppDatabase::closeDatabase();
    }
    // Puts tea into the active tab's cart and completes it as the given type. Each call asks for
    // the same number, 001, so tests take the number from the result when they work out a job's
    // name.
    CompletionResult completeTea(OrderType type)
    {
        const CartTab tab = tabs_->active();
        Product tea;
        tea.id = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.price = 2;
        tab->cart.push_back(CartItem::make(tea, 2));
        tab->orderType = type;
        CompletionRequest request;
        request.orderNumber = QStringLiteral("001");
        request.orderTime = QDateTime::currentDateTime();
        return completion_->completeOrder(tab, request, TillState{});
    }
    // Enabling is asynchronous; returning earlier could let the next order be completed with the
    // switch still off. It may be called after the completion service is built, because the switch
    // is asked at each completion.
    void switchOn()
    {
        QFuture<bool> on = FeatureManager::instance().enableFeature(QStringLiteral("preparation_printer"), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return on.isFinished(); }, 30000));
        ASSERT_TRUE(on.result());
    }

    // Declared before appData_, which takes its path, and so removed after it.
    QTemporaryDir dir_;
    test::ScopedEnv appData_{"LOCALAPPDATA", dir_.path().toUtf8()};
    QStringList jobs_;
    std::unique_ptr<DraftCartService> drafts_;
    std::unique_ptr<CartTabs> tabs_;
    std::unique_ptr<OrderCompletionService> completion_;
};

TEST_F(TicketsOnCompletionTest, AStoredPosOrderPrintsItsTicketWhenSwitchedOn)
{
    switchOn();
    const CompletionResult result = completeTea(OrderType::posOrder);
    ASSERT_EQ(result.status, CompletionResult::Status::completed) << result.message.toStdString();
    const QString job = QStringLiteral("prep_%1_Kitchen.pdf").arg(result.orderNumber);  // the number on its receipt
    // completeOrder returns without waiting for the ticket, so the job may arrive later and has to
    // be polled for. On a timeout the jobs that did arrive are shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobs_.contains(job); }, 30000)) << jobs_.join(',').toStdString();
}

TEST_F(TicketsOnCompletionTest, NoTicketWhenSwitchedOffOrForAQuotation)
{
    // The switch is still off here. The order itself must complete all the same, only without a
    // ticket.
    ASSERT_EQ(completeTea(OrderType::posOrder).status, CompletionResult::Status::completed);
    switchOn();
    // Now the switch is on, so only the order type can keep this ticket back.
    ASSERT_EQ(completeTea(OrderType::quotation).status, CompletionResult::Status::completed);
    // A ticketed order after them: once its ticket is in, any earlier one would be too.
    const CompletionResult last = completeTea(OrderType::salesOrder);
    ASSERT_EQ(last.status, CompletionResult::Status::completed);
    const QString job = QStringLiteral("prep_%1_Kitchen.pdf").arg(last.orderNumber);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs_.contains(job); }, 30000));
    // The whole list is compared, not just searched: a ticket for either of the first two orders
    // would make it longer. It also shows that a sales order gets a ticket, as a POS order does.
    EXPECT_EQ(jobs_, QStringList{job});
}

}  // namespace
}  // namespace orvo
