/*
 * Checks how a page is hosted at different window widths and how the page stack behaves. From 600
 * px a responsively pushed page opens as a dialog above the stack, and below that it becomes a new
 * entry on the stack. Either way its result comes back through the callback given with the push.
 * The remaining tests cover pages made by route name, the release of replaced pages and the field
 * that gets the focus after a push.
 */
#include "app/widgets/modal_barrier.h"
#include "app/widgets/navigator.h"
#include "app/widgets/responsive_helper.h"
#include "app/widgets/responsive_navigation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::Navigator;
using orvo::ResponsiveHelper;
using orvo::ResponsiveNavigation;

// The widths lie on both sides of each step: 599 and 600 for the desktop layout, 899 and 900 for
// the larger dialog. Below 600 a dialog has no maximum at all, which differs from a maximum of
// zero.
TEST(ResponsiveHelper, BreakpointsAndDialogLimits)
{
    struct Case {
        int width;
        bool desktop;
        std::optional<QSize> maximum;
    };
    const Case cases[] = {
        {599, false, std::nullopt},
        {600, true, QSize(500, 700)},
        {899, true, QSize(500, 700)},
        {900, true, QSize(600, 800)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.width, 700);
        EXPECT_EQ(ResponsiveHelper::shouldShowDesktopLayout(&window), c.desktop) << c.width;
        EXPECT_EQ(ResponsiveHelper::getDialogConstraints(&window).maximum, c.maximum) << c.width;
        EXPECT_EQ(ResponsiveHelper::getDialogConstraints(&window).minimum, QSize(0, 0));
    }
}

// A window with a navigator that already holds one page, so depth 1 is the starting point. The
// window has no layout, so the navigator is sized by hand; as the window's child it is deleted
// with it.
struct Shell {
    Shell(int width)
    {
        window.resize(width, 900);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        navigator->push(new QLabel(QStringLiteral("home")));
        window.show();
    }
    QWidget window;
    Navigator* navigator;
};

TEST(ResponsiveNavigation, WideWindowOpensADialogThatClosesOnAClickOutside)
{
    Shell shell(1000);
    ASSERT_EQ(Navigator::root(), shell.navigator);
    std::optional<QVariant> result;
    auto* page = new QLabel(QStringLiteral("new chat"));
    ResponsiveNavigation::pushResponsive(shell.navigator, page, [&result](const QVariant& r) { result = r; });
    auto* barrier = orvo::ModalBarrier::of(page);
    ASSERT_NE(barrier, nullptr);
    // At 1000 px the larger limit applies, and a window 900 px high has room for all of 600 by
    // 800. The depth stays 1 because the dialog is no entry on the stack.
    EXPECT_EQ(page->size(), QSize(600, 800));
    EXPECT_EQ(shell.navigator->depth(), 1);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(result.has_value());
    // An invalid value means closed without a result, while an empty optional would mean that the
    // callback never ran.
    EXPECT_FALSE(result->isValid());
}

TEST(ResponsiveNavigation, NarrowWindowPushesAFullPageThatReturnsItsResult)
{
    Shell shell(599);
    std::optional<QVariant> result;
    auto* page = new QLabel(QStringLiteral("new group"));
    ResponsiveNavigation::pushResponsive(shell.navigator, page, [&result](const QVariant& r) { result = r; });
    EXPECT_EQ(shell.navigator->depth(), 2);
    EXPECT_EQ(shell.navigator->currentPage(), page);
    ResponsiveNavigation::pop(page, QStringLiteral("group-7"));
    EXPECT_EQ(shell.navigator->depth(), 1);
    EXPECT_EQ(result, QVariant(QStringLiteral("group-7")));
}

TEST(Navigator, NamedRoutesComeFromTheFactory)
{
    Shell shell(800);
    shell.navigator->setRouteFactory([](const QString& name, const QVariantMap& args) -> QWidget* {
        if (name != QLatin1String("/login")) return nullptr;
        return new QLabel(args.value(QStringLiteral("text")).toString());
    });
    // The factory gives null for this name, so the call must fail and leave the current page in
    // place.
    EXPECT_FALSE(shell.navigator->pushReplacementNamed(QStringLiteral("/nowhere")));
    EXPECT_EQ(shell.navigator->depth(), 1);
    QPointer<QWidget> home = shell.navigator->currentPage();
    EXPECT_TRUE(shell.navigator->pushReplacementNamed(QStringLiteral("/login"), {{QStringLiteral("text"), QStringLiteral("x")}}));
    EXPECT_EQ(shell.navigator->depth(), 1);
    // Deferred deletions normally wait for the event loop, which does not run here, so they are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(home.isNull()) << "the replaced page is released";
    EXPECT_FALSE(shell.navigator->pop()) << "the first page stays";
}

// A page that focuses a field of its choice as it shows.
class ChoosingPage : public QWidget {
public:
    // Set before the push, since it is read as the page shows; null leaves the choice to the
    // navigator.
    QWidget* own = nullptr;

protected:
    void showEvent(QShowEvent*) override
    {
        if (own) own->setFocus();
    }
};

// A pushed page takes the keys where a person types first: the field it
// focused itself, else its first field Tab reaches that one can change
// (buttons and read-only fields passed over), else the page itself.
TEST(Navigator, APushedPageStartsOnItsFirstField)
{
    struct Case {
        const char* what;
        bool choosesOwn;
        bool readOnlyFirst;
        bool withFields;
    };
    const Case cases[] = {{"its own choice kept", true, false, true},
                          {"the first field taking typing", false, true, true},
                          {"no field: the page", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shell shell(800);
        auto* page = new ChoosingPage;
        page->setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(page);
        // The button comes first in each case, so a navigator that took the first focusable child
        // would fail. With a read-only code field the expected stop is the name field, the third
        // child.
        column->addWidget(new QPushButton(QStringLiteral("Save"), page));
        QLineEdit* name = nullptr;
        QLineEdit* note = nullptr;
        if (c.withFields) {
            auto* code = new QLineEdit(QStringLiteral("P-1"), page);
            code->setReadOnly(c.readOnlyFirst);
            name = new QLineEdit(page);
            note = new QLineEdit(page);
            for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(name), static_cast<QWidget*>(note)})
                column->addWidget(w);
            if (c.choosesOwn) page->own = note;
        }
        shell.navigator->push(page);
        QWidget* expected = !c.withFields ? static_cast<QWidget*>(page) : c.choosesOwn ? note : name;
        // The window's own focus widget is asked, which holds even when the window is not the
        // active one.
        EXPECT_EQ(shell.window.focusWidget(), expected);
    }
}

}  // namespace
