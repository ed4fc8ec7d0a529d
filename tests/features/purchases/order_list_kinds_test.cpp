// The purchase and the sales lists are one page told apart by their kind:
// each row says what one kind shows in one language, so a kind that takes
// another's texts, header or bulk spacing fails here.
#include "tests/features/purchases/purchase_fixture.h"

#include "app/features/documents/documents_registration.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace orvo {
namespace {

// Builds a minimal one-line-total invoice. The type and its raw string are stored independently,
// so callers must pass a matching pair.
Invoice plain(qint64 id, OrderType type, const QString& raw)
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = type;
    invoice.customer.name = QStringLiteral("Acme");
    // Each id lands on its own minute, so id 1 is dated 08:01 and a larger id is later.
    invoice.date = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(id * 60);
    invoice.total = 10.0;
    return invoice;
}

struct KindCase {
    const char* name;
    bool purchase;
    const char* locale;
    const char* placeholder;
    const char* title;
    const char* selectAllText;  // beside the icon with the one card chosen; empty: the icon alone
    // Whether the filter button stays visible while cards are being selected.
    bool headerStaysInSelection;
    // Expected names joined by commas in page order, compared as one exact string, so a missing,
    // extra or reordered button fails.
    const char* bulkButtons;
};

const KindCase kKindCases[] = {
    {"purchaseEnglish", true, "en", "Search purchases...", "Purchase", "Deselect All", true, "bulkMarkAsPaid+,bulkReceive"},
    {"purchaseArabic", true, "ar", "البحث في المشتريات...", "المشتريات", "إلغاء تحديد الكل", true, "bulkMarkAsPaid+,bulkReceive"},
    {"salesEnglish", false, "en", "Search orders...", "All", "", false, "bulkMarkAsPaid+"},
    {"salesArabic", false, "ar", "البحث في الطلبات...", "الكل", "", false, "bulkMarkAsPaid+"},
};

class OrderListKindsTest : public test::PurchaseFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        // The page was built on the fixture's database, so it is destroyed before the fixture is
        // torn down.
        page.reset();
        // The active locale outlives the page, so an Arabic case would otherwise leak into later
        // tests.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        PurchaseFixture::TearDown();
    }
    std::unique_ptr<OrderListPage> makePage(const KindCase& kind)
    {
        // Set before construction, so that texts the page reads while being built are in the
        // case's language.
        AppLocalizations::setActiveLocale(QString::fromLatin1(kind.locale));
        if (kind.purchase) {
            PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
            options.invoices = {plain(1, OrderType::purchaseOrder, QStringLiteral("purchaseOrder"))};
            return std::make_unique<PurchasePage>(*db, std::move(options));
        }
        SalesOrdersPageOptions options{.onEditQuotation = [](const Invoice&) {},
                                       .makeDocumentDetails = &makeDocumentDetailsPage};
        options.invoices = {plain(1, OrderType::salesOrder, QStringLiteral("salesOrder"))};
        return std::make_unique<SalesOrdersPage>(*db, std::move(options));
    }
    // Finds the button by tooltip, because its text is expected to be empty for sales. Comparing
    // with the page's current text works in either language; returns null when nothing matches.
    [[nodiscard]] QToolButton* selectAllButton() const
    {
        for (auto* button : page->findChildren<QToolButton*>()) {
            if (button->toolTip() == page->selectAllText()) return button;
        }
        return nullptr;
    }

    std::unique_ptr<OrderListPage> page;
};

TEST_P(OrderListKindsTest, HeaderTextsAndSelectionFollowTheKind)
{
    const KindCase& kind = GetParam();
    // Held in the fixture rather than locally, so TearDown still destroys it first when an ASSERT
    // returns early.
    page = makePage(kind);
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    const auto* search = page->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), QString::fromUtf8(kind.placeholder));
    bool titled = false;
    // One matching label anywhere on the page is enough; the others may say anything.
    for (const auto* label : page->findChildren<QLabel*>()) titled |= label->text() == QString::fromUtf8(kind.title);
    EXPECT_TRUE(titled) << kind.title;

    // Invoice 1 is the only card, so choosing it selects the whole list, and the purchase rows
    // therefore expect "Deselect All".
    page->enterMultiSelectMode(1);
    EXPECT_EQ(page->filterButton()->isVisibleTo(page.get()), kind.headerStaysInSelection);
    EXPECT_EQ(search->isVisibleTo(page.get()), false);
    // Looked up after selection starts, since the match uses the text of that moment; the pointer
    // is kept for the check after leaving the mode.
    QToolButton* selectAll = selectAllButton();
    ASSERT_NE(selectAll, nullptr);
    EXPECT_TRUE(selectAll->isVisibleTo(page.get()));
    EXPECT_EQ(selectAll->text(), QString::fromUtf8(kind.selectAllText));
    EXPECT_EQ(page->bulkButtonNames().join(QLatin1Char(',')), QString::fromLatin1(kind.bulkButtons));

    page->exitMultiSelectMode();
    EXPECT_TRUE(page->filterButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(selectAll->isVisibleTo(page.get()));
}

// The row name becomes the test name suffix, so it must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, OrderListKindsTest, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
