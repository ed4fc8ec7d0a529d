// The checkout's question about lines whose product left the catalogue: a
// cart of many such lines still gives a box the cashier can answer.
#include "app/features/pos/widgets/unavailable_lines_prompt.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvo;

// Builds a cart of forty made-up lines, shows the prompt over a plain parent widget, and checks
// the returned box by its text, its wanted height and the answer that a click sends to the
// callback.
TEST(UnavailableLinesPrompt, ManyLinesAreCountedAndTheButtonsStayOnTheScreen)
{
    CartLines lines;
    for (int i = 1; i <= 40; ++i) {
        Product product;
        product.id = QStringLiteral("p%1").arg(i);
        product.name = QStringLiteral("Archived product %1").arg(i);
        lines.push_back(CartItem::make(product));
    }
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    std::optional<UnavailableLinesChoice> choice;
    bool answered = false;
    QPointer<QMessageBox> box = showUnavailableLinesPrompt(&parent, lines, [&](auto c) {
        choice = c;
        answered = true;
    });
    ASSERT_TRUE(box);
    const QString text = box->text();
    // Eight names are listed and the rest are counted: 40 - 8 = 32. The line break in the searched
    // text ends the number, so a name counts as listed only when its own line is complete.
    EXPECT_TRUE(text.contains(QStringLiteral("Archived product 8\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Archived product 9\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("and 32 more")));

    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box->sizeHint().height(), room.height()) << "the buttons would sit below the screen";

    auto* remove = box->findChild<QPushButton*>(QStringLiteral("removeUnavailableLines"));
    ASSERT_TRUE(remove);
    // The click runs the callback before it returns, so both captured variables can be read at
    // once.
    remove->click();
    EXPECT_TRUE(answered);
    EXPECT_EQ(choice, UnavailableLinesChoice::remove);
}
