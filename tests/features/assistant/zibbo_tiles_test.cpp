// The answer tiles and the query field: what the copy button copies and says,
// how much of an answer a tile shows, and the field's looks, clear and Escape.
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_result_tile.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A conversion needs both amounts and both currencies to make sense when pasted elsewhere, while
// the other kinds are copied as their result alone.
TEST(ZibboResultTileTest, CopyTextJoinsOnlyAConversion) {
    struct Case {
        CalculationResult result;
        QString expected;
    };
    // The conversion is written with thousands separators, so 8950000 becomes 8,950,000. The
    // percentage case compares with the result's own displayValue and so does not fix its wording.
    const Case cases[] = {
        {CalculationResult::currency("USD", "LBP", 100, 8950000), "100 USD = 8,950,000 LBP"},
        {CalculationResult::arithmetic(5), "5"},
        {CalculationResult::percentage(200, 15, 30), CalculationResult::percentage(200, 15, 30).displayValue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZibboResultTile::copyText(c.result), c.expected) << c.expected.toStdString();
    }
}

TEST(ZibboResultTileTest, CopyPutsTextOnClipboardAndConfirmsIt) {
    QWidget window;
    window.resize(500, 400);
    window.show();
    ZibboResultTile::copyToClipboard(&window, CalculationResult::currency("USD", "LBP", 100, 8950000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "100 USD = 8,950,000 LBP");
    // This one is an ASSERT because the next line dereferences the snack bar.
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(), "Copied: 100 USD = 8,950,000 LBP");
}

TEST(ZibboResultTileTest, ListAnswerShowsAtMostFiveItemsAndChevronFollowsActions) {
    // Seven items are two more than a tile shows; the empty list below must give 0 and not the
    // limit of five.
    std::vector<QueryResultItem> seven(7, QueryResultItem{"Item", "1", "product"});
    EXPECT_EQ(ZibboResultTile::shownItemCount(QueryResult::list("Top", seven, "d")), 5);
    EXPECT_EQ(ZibboResultTile::shownItemCount(QueryResult::list("Top", {}, "d")), 0);
    // The record starts with an empty action list, so the one action added below is the only
    // difference between the two chevron checks.
    SearchResult record{"1", "product", "Tea", std::nullopt, std::nullopt, 1, "inventory_2", {}};
    EXPECT_FALSE(ZibboResultTile::showsChevron(record));
    record.actions.push_back({"open", "Open", "open_in_new", true});
    EXPECT_TRUE(ZibboResultTile::showsChevron(record));
}

// A list answer's value stands whole at the row's end, however long; its
// title takes what is left (a fixed value column cut long amounts).
TEST(ZibboResultTileTest, ListItemValueStandsWholeAndTitleTakesTheRest) {
    // The columns are measured in the font that is passed in, so the checks below have to use the
    // same bold font; a regular one would usually measure narrower.
    QFont font = QApplication::font();
    font.setBold(true);
    // QRect::right() is left plus width minus one, so this row ends at 459.
    const QRect row(60, 10, 400, 22);
    for (const QString& value : {QStringLiteral("39 sold"), QStringLiteral("1,234,567.89 USD in 12 invoices"),
                                QStringLiteral("")}) {
        SCOPED_TRACE(value.toStdString());
        const auto columns = ZibboResultTile::itemColumns(row, value, font);
        // elidedText gives the text back unchanged only if it fits the width, so equality proves
        // that the value is not cut.
        EXPECT_EQ(QFontMetrics(font).elidedText(value, Qt::ElideRight, columns.value.width()), value);
        EXPECT_EQ(columns.value.right(), row.right());
        EXPECT_LT(columns.title.right(), columns.value.left());
        EXPECT_EQ(columns.title.left(), row.left());
        // The title may lose less than 16 px beyond the value's own width, which leaves room for a
        // gap but not for a fixed value column.
        EXPECT_GT(columns.title.width(), 400 - QFontMetrics(font).horizontalAdvance(value) - 16);
    }
    // Two hundred digits cannot fit in 400 px, so the value takes the whole row and the title is
    // left with no width.
    const auto tooLong = ZibboResultTile::itemColumns(row, QString(200, QLatin1Char('9')), font);
    EXPECT_EQ(tooLong.value, row) << "a value wider than the row keeps to it";
    EXPECT_EQ(tooLong.title.width(), 0);
}

// The model has two ways of counting: rows, which include group titles, and flat positions, which
// number the answers alone. Here the rows are Calculator, answer 0, Actions, answer 1, answer 2,
// so flat position 2 is row 4.
TEST(ZibboResultModelTest, GroupTitlesAreRowsAndAnswersKeepTheirFlatPositions) {
    ZibboResponse response;
    response.groups.push_back({"Calculator", {ZibboCalculationResult{CalculationResult::arithmetic(5)}}});
    response.groups.push_back({"Empty", {}});
    response.groups.push_back({"Actions", {ZibboActionResult{{"a", "A"}}, ZibboActionResult{{"b", "B"}}}});
    response.totalCount = 3;
    ZibboResultModel model;
    model.setResponse(response);
    ASSERT_EQ(model.rowCount(), 5);  // an empty group draws no title
    EXPECT_TRUE(model.index(0).data(ZibboResultModel::isHeaderRole).toBool());
    EXPECT_EQ(model.index(2).data(Qt::DisplayRole).toString(), "Actions");
    EXPECT_EQ(model.rowOfFlatIndex(2), 4);
    EXPECT_EQ(std::get<ZibboActionResult>(model.resultAt(2)).action.id, "b");
    // A new response selects the first answer, which is row 1 because row 0 is a title.
    EXPECT_TRUE(model.index(1).data(ZibboResultModel::isSelectedRole).toBool());
    model.setSelectedIndex(2);
    EXPECT_FALSE(model.index(1).data(ZibboResultModel::isSelectedRole).toBool());
    EXPECT_TRUE(model.index(4).data(ZibboResultModel::isSelectedRole).toBool());
    // Setting a response again, even the same one, moves the selection back to the first answer.
    model.setResponse(response);
    EXPECT_EQ(model.selectedIndex(), 0);
}

// A bar with a plain field beside it to move the focus to.
struct BarFixture {
    // Members are built in the order they are declared, so the window exists before the bar and
    // the field that take it as parent. The window deletes both, and the raw pointers stay valid
    // as long as the fixture.
    explicit BarFixture(ZibboSearchBar::Options options) : bar(new ZibboSearchBar(options, &window)) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(bar);
        column->addWidget(other);
        window.show();
        // Keyboard focus goes to the active window only, and the tests below wait for the bar's
        // field to get it.
        window.activateWindow();
    }
    QWidget window;
    ZibboSearchBar* bar;
    QLineEdit* other = new QLineEdit(&window);
};

TEST(ZibboSearchBarTest, KeyCapShowsOnlyWhenUnfocusedEmptyAndNotLarge) {
    BarFixture embedded({"Search", true, false, false, true});
    EXPECT_FALSE(embedded.bar->drawsFrame());
    // The bar takes the focus by itself with these options, and it arrives through the event loop,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return embedded.bar->field()->hasFocus(); }));
    EXPECT_FALSE(embedded.bar->showsKeyCap());
    embedded.other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return embedded.bar->showsKeyCap(); }));
    // The field is still unfocused here, so the text alone is what hides the key cap.
    embedded.bar->field()->setText("x");
    EXPECT_FALSE(embedded.bar->showsKeyCap());

    BarFixture large({"Search", false, true, false, false});
    // Unfocused and empty, this bar meets the other two conditions, so the large look alone keeps
    // the key cap away.
    large.other->setFocus();
    EXPECT_TRUE(large.bar->drawsFrame());
    EXPECT_FALSE(large.bar->showsKeyCap());
}

TEST(ZibboSearchBarTest, ClearEmptiesReportsEmptyAndKeepsFocus) {
    BarFixture f({"Search", true, false, false, false});
    QSignalSpy changed(f.bar, &ZibboSearchBar::changed);
    QTest::keyClicks(f.bar->field(), "ab");
    EXPECT_TRUE(f.bar->showsClearButton());
    f.bar->clear();
    EXPECT_EQ(f.bar->text(), "");
    // Two typed letters give two signals and the clear gives the third, so clearing is reported
    // once and with an empty text.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.last().at(0).toString(), "");
    EXPECT_FALSE(f.bar->showsClearButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.bar->field()->hasFocus(); }));
}

TEST(ZibboSearchBarTest, HeldEscapeCallsOnce) {
    BarFixture f({"Search", true, false, false, false});
    QSignalSpy escaped(f.bar, &ZibboSearchBar::escapePressed);
    QTest::keyPress(f.bar->field(), Qt::Key_Escape);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, as a held key sends it.
        // QTest::keyPress sends an ordinary press, so the repeats are built by hand: four presses
        // in all, of which one may count.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.bar->field(), &repeat);
    }
    QTest::keyRelease(f.bar->field(), Qt::Key_Escape);
    EXPECT_EQ(escaped.size(), 1);
}

// On an Arabic page the caret and the typed query start beside the search
// icon (at the right), whatever the query's own script; on an English page at
// the left. The three looks share the field.
TEST(ZibboSearchBarTest, TheQueryStartsBesideTheIconOnTheReadingSide) {
    struct Case {
        Qt::LayoutDirection direction;
        QString typed;
    };
    const Case cases[] = {
        {Qt::RightToLeft, ""}, {Qt::RightToLeft, "set"}, {Qt::RightToLeft, "12*3+4"},
        {Qt::RightToLeft, QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627")},
        {Qt::LeftToRight, ""}, {Qt::LeftToRight, "set"},
    };
    for (const bool large : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.direction == Qt::RightToLeft ? "rtl '" : "ltr '") + c.typed.toStdString() + "'" +
                         (large ? " large" : " embedded"));
            // The second flag is on for the large look and the last one for the embedded look, so
            // each pass turns on exactly one of them.
            BarFixture f({"Search", true, large, false, !large});
            f.window.setLayoutDirection(c.direction);
            f.window.resize(600, 120);
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->field()->hasFocus(); }));
            f.bar->field()->insert(c.typed);  // Qt Test types ASCII keys only
            // Moves the caret to the end without selecting, so that its position shows where a
            // fully typed query ends.
            f.bar->field()->end(false);
            QLineEdit* field = f.bar->field();
            // The icon is found by its object name, so renaming it in the widget makes the check
            // below fail.
            const QWidget* icon = f.bar->findChild<QWidget*>(QStringLiteral("zibboSearchIcon"));
            ASSERT_NE(icon, nullptr);
            const int iconX = icon->mapTo(f.bar, icon->rect().center()).x();
            // The caret of a query typed to its end, and the near edge of the
            // words, stand on the icon's half of the field.
            const int caretX = field->mapTo(f.bar, field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).x();
            // Icon, caret and field middle are all mapped into the bar's coordinates, since each
            // widget counts from its own corner. The comparison with the middle works because the
            // queries are short against a window of 600 px.
            const int fieldMid = field->mapTo(f.bar, field->rect().center()).x();
            if (c.direction == Qt::RightToLeft) {
                EXPECT_GT(iconX, fieldMid);
                EXPECT_GT(caretX, fieldMid) << "caret at " << caretX << ", field middle " << fieldMid;
            } else {
                EXPECT_LT(iconX, fieldMid);
                EXPECT_LT(caretX, fieldMid) << "caret at " << caretX << ", field middle " << fieldMid;
            }
        }
    }
}

}  // namespace
}  // namespace orvo
