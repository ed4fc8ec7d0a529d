// The till the main window's "pos" key makes through the program's
// composition, pushed on a navigator, shown and loaded: what the till's
// composition tests sell on.
#pragma once

#include "app/features/pos/widgets/till_page.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/widgets/navigator.h"

#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace orvo::test {

inline TillPage* showComposedTill(std::unique_ptr<Navigator>& holder, HomeController& home)
{
    holder = std::make_unique<Navigator>();
    const auto pos = PageRegistry::logicalPage(QStringLiteral("pos"));
    EXPECT_TRUE(pos);
    if (!pos) return nullptr;
    auto* till = qobject_cast<TillPage*>(pos->factory(home));
    EXPECT_TRUE(till);
    if (!till) return nullptr;
    holder->push(till);
    holder->resize(1400, 800);
    holder->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return till->isLoaded(); }, 30000));
    return till;
}

}  // namespace orvo::test
