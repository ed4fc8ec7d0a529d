#include "app/widgets/scroll_content_swap.h"
#include "app/widgets/sender_guard.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A list whose entry's click rebuilds the list, the shape of the side
// navigation; `swap` is how the rebuild replaces the old entries.
class RebuildingList {
public:
    using Swap = std::function<void(QScrollArea*, QWidget*)>;
    explicit RebuildingList(Swap swap) : swap_(std::move(swap)) { rebuild(); }

    [[nodiscard]] QPushButton* entry() const { return scroll_.widget()->findChild<QPushButton*>(); }
    [[nodiscard]] int rebuilds() const { return rebuilds_; }

private:
    void rebuild()
    {
        ++rebuilds_;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* button = new QPushButton(QStringLiteral("entry"), content);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &scroll_, [this, button] {
            const orvo::SenderGuard guard(button, "list entry");
            rebuild();
        });
        swap_(&scroll_, content);
    }

    QScrollArea scroll_;
    Swap swap_;
    int rebuilds_ = 0;
};

const RebuildingList::Swap kDeferredSwap = [](QScrollArea* scroll, QWidget* content) { orvo::swapScrollContent(scroll, content); };
const RebuildingList::Swap kImmediateSwap = [](QScrollArea* scroll, QWidget* content) { scroll->setWidget(content); };

// A rebuild that deletes the old entries later goes unreported and the old
// entry goes once control is back in the event loop.
TEST(SenderGuardTest, ARebuildThatDeletesTheClickedEntryLaterIsNotReported)
{
    RebuildingList list(kDeferredSwap);
    for (int click = 1; click <= 3; ++click) {
        QPointer<QPushButton> old = list.entry();
        old->click();
        EXPECT_EQ(list.rebuilds(), click + 1);
        EXPECT_TRUE(old) << "the clicked entry went inside its click";
        EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 30000)) << "the old entry lingers";
    }
}

// The fault Qt's click path hides from the sanitizers: the clicked entry
// deleted at once by the rebuild its click asked for.
TEST(SenderGuardDeathTest, ARebuildThatDeletesTheClickedEntryAtOnceIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RebuildingList list(kImmediateSwap);
            list.entry()->click();
        },
        "Widget deleted while delivering its own signal: list entry");
}

}  // namespace
