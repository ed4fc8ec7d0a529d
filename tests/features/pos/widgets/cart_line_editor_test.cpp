// The cart line editor's keys: which field they go to, what each key does to
// the typed text, what reaches the line, the bound on quantities and the
// price typed on a line with options going through the till's own rule.
#include "app/core/user_session.h"
#include "app/features/pos/services/cart_editor.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/widgets/cart_line_editor_state.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using EditorMode = CartLineEditorState::Mode;

// A line and callbacks that store values as the till does in the simple
// case (quantity as given, price as the hand-set price, discount capped).
struct EditorLineFixture {
    CartLine line;
    QStringList applied;

    explicit EditorLineFixture(double price = 10.0, int quantity = 3)
    {
        Product p;
        p.id = QStringLiteral("tea");
        p.name = QStringLiteral("Tea");
        p.price = price;
        p.cost = 4.0;
        line = CartItem::make(p, quantity);
    }
    CartLineEditorContext context(OrderType type = OrderType::posOrder, std::optional<double> orderDiscount = {})
    {
        CartLineEditorContext c;
        c.orderType = type;
        c.orderDiscountPercent = orderDiscount;
        c.money = MoneySettings{};
        c.onChangeItemQuantity = [this](const CartLine& l, int q) {
            l->quantity = q;
            applied << QStringLiteral("q%1").arg(q);
        };
        c.onChangeItemPrice = [this](const CartLine& l, double p) {
            l->overridePrice = p;
            applied << QStringLiteral("p%1").arg(p);
        };
        c.onChangeItemDiscount = [this](const CartLine& l, std::optional<double> d) {
            l->discountPercent = std::min(d.value_or(0), 100.0);
            applied << QStringLiteral("d%1").arg(d.value_or(0));
        };
        return c;
    }
};

int editorKeyOf(QChar c)
{
    switch (c.unicode()) {
    case 'Q': return Qt::Key_Q;
    case 'P': return Qt::Key_P;
    case 'D': return Qt::Key_D;
    case '.': return Qt::Key_Period;
    case '-': return Qt::Key_Minus;
    case '<': return Qt::Key_Backspace;
    default: return Qt::Key_0 + (c.unicode() - '0');
    }
}

}  // namespace

// Keys typed a human's pace apart (200 ms); after each change the till
// redraws the editor from the line, as it does after every callback.
TEST(CartLineEditor, KeySequencesSetTheLine)
{
    struct Case {
        const char* keys;  // '<' is backspace, '-' the sign key
        OrderType type;
        std::optional<double> orderDiscount;
        EditorMode mode;
        const char* field;
        const char* applied;  // what reached the line, in order
    };
    const Case cases[] = {
        {"Q12", OrderType::posOrder, {}, EditorMode::quantity, "12", "q1 q12"},
        {"12", OrderType::posOrder, {}, EditorMode::quantity, "12", "q1 q12"},
        {"Q12<", OrderType::posOrder, {}, EditorMode::quantity, "1", "q1 q12 q1"},
        // Emptied by backspace: nothing applied, the next digit starts afresh.
        {"Q12<<7", OrderType::posOrder, {}, EditorMode::quantity, "7", "q1 q12 q1 q7"},
        {"Q-", OrderType::posOrder, {}, EditorMode::quantity, "-3", ""},
        {"Q.5", OrderType::posOrder, {}, EditorMode::quantity, "0.5", ""},
        {"P.5", OrderType::posOrder, {}, EditorMode::price, "0.5", "p0.5"},
        {"P7.25", OrderType::posOrder, {}, EditorMode::price, "7.25", "p7 p7 p7.2 p7.25"},
        {"P1.5.", OrderType::posOrder, {}, EditorMode::price, "1.5", "p1 p1 p1.5"},
        {"P12--", OrderType::posOrder, {}, EditorMode::price, "12", "p1 p12 p12"},
        {"P-4", OrderType::posOrder, {}, EditorMode::price, "4", "p4"},
        {"P9", OrderType::purchaseOrder, {}, EditorMode::price, "9", "p9"},
        {"D15", OrderType::posOrder, {}, EditorMode::discount, "15", "d1 d15"},
        // Capped at 100, then written back by the redraw.
        {"D150", OrderType::posOrder, {}, EditorMode::discount, "100.0", "d1 d15 d100"},
        {"D5-", OrderType::posOrder, {}, EditorMode::discount, "-5", "d5 d-5"},
        // An order discount locks the line discount: D is not the editor's.
        {"D5", OrderType::posOrder, 10.0, EditorMode::quantity, "5", "q5"},
    };
    for (const Case& c : cases) {
        EditorLineFixture f;
        CartLineEditorState state(f.line, f.context(c.type, c.orderDiscount));
        qint64 t = 1000;
        for (const QChar k : QString::fromLatin1(c.keys)) {
            const auto before = f.applied.size();
            const bool used = state.handleKey(editorKeyOf(k), t += 200, false);
            if (k != QLatin1Char('D') || !c.orderDiscount) EXPECT_TRUE(used) << c.keys;
            else EXPECT_FALSE(used) << c.keys;
            if (f.applied.size() != before) state.sync(f.context(c.type, c.orderDiscount));
        }
        EXPECT_EQ(state.mode(), c.mode) << c.keys;
        EXPECT_EQ(state.field(c.mode), QString::fromLatin1(c.field)) << c.keys;
        EXPECT_EQ(f.applied.join(' '), QString::fromLatin1(c.applied)) << c.keys;
    }
}

TEST(CartLineEditor, StartTextsBouncesAndResync)
{
    EditorLineFixture f(12.0, 2);
    f.line->discountPercent = 25.0;
    CartLineEditorState state(f.line, f.context());
    EXPECT_EQ(state.mode(), EditorMode::quantity);
    EXPECT_EQ(state.field(EditorMode::quantity), "2");
    EXPECT_EQ(state.field(EditorMode::price), "9.0");  // the unit price after the line discount
    EXPECT_EQ(state.field(EditorMode::discount), "25.0");

    // The same key again within 150 ms of the last accepted press is a bounce.
    EXPECT_TRUE(state.handleKey(Qt::Key_1, 1000, false));
    EXPECT_TRUE(state.handleKey(Qt::Key_1, 1100, false));
    EXPECT_EQ(f.line->quantity, 1);
    EXPECT_TRUE(state.handleKey(Qt::Key_1, 1250, false));
    EXPECT_EQ(f.line->quantity, 11);
    EXPECT_FALSE(state.handleKey(Qt::Key_1, 1600, true));  // auto-repeat is not a press
    EXPECT_FALSE(state.handleKey(Qt::Key_X, 1700, false));

    // The line's "+" while typing: the field follows and the next digit starts afresh.
    f.line->quantity = 12;
    state.sync(f.context());
    EXPECT_EQ(state.field(EditorMode::quantity), "12");
    EXPECT_TRUE(state.replacesOnNextKey());
    EXPECT_TRUE(state.handleKey(Qt::Key_4, 1900, false));
    EXPECT_EQ(f.line->quantity, 4);
}

// A scanner's digits that reach the open editor never make an absurd quantity.
TEST(CartLineEditor, QuantitiesStopAtTheBoundWithAMessage)
{
    EditorLineFixture f;
    CartLineEditorState state(f.line, f.context());
    qint64 t = 0;
    for (const QChar k : QStringLiteral("5901234123457")) {
        (void)state.handleKey(editorKeyOf(k), t += 20, false);
        state.sync(f.context());
    }
    EXPECT_LE(f.line->quantity, CartLineEditorState::kMaxQuantity);
    EXPECT_EQ(f.line->quantity, 59012);
    EXPECT_EQ(state.notice(), "Quantity cannot be more than 99,999");
    EXPECT_EQ(state.field(EditorMode::quantity), "59012");

    EditorLineFixture g;
    CartLineEditorState exact(g.line, g.context());
    for (const QChar k : QStringLiteral("99999")) exact.pressKey(QString(k));
    EXPECT_EQ(g.line->quantity, 99'999);
    EXPECT_TRUE(exact.notice().isEmpty());
    exact.pressKey(QStringLiteral("backspace"));
    EXPECT_EQ(g.line->quantity, 9'999);
}

// A unit price the server cannot keep is refused at the key that passes it:
// before, the line took it and the whole order was refused at every push.
TEST(CartLineEditor, PricesStopBelowWhatTheServerKeepsWithAMessage)
{
    for (const auto& [type, notice] : {std::pair{OrderType::posOrder, "Price is too large."},
                                       std::pair{OrderType::purchaseOrder, "Cost is too large."}}) {
        SCOPED_TRACE(notice);
        EditorLineFixture f;
        CartLineEditorState state(f.line, f.context(type));
        state.setMode(EditorMode::price);
        for (const QChar k : QStringLiteral("9999999999999")) {
            state.pressKey(QString(k));
            state.sync(f.context(type));
        }
        EXPECT_EQ(f.line->overridePrice.value_or(0), 999'999'999'999.0);
        EXPECT_EQ(state.notice(), notice);
        EXPECT_EQ(state.field(EditorMode::price), "999999999999");
        // Cents under the limit still go; the next key clears the notice.
        for (const char* k : {".", "9", "9"}) state.pressKey(QString::fromLatin1(k));
        EXPECT_EQ(f.line->overridePrice.value_or(0), 999'999'999'999.99);
        EXPECT_TRUE(state.notice().isEmpty());
    }
}

// A quantity or a price whose line amount a stored total cannot hold is
// refused at the key that passes it; the line keeps what it had.
TEST(CartLineEditor, LineAmountsStopAtWhatAStoredTotalHolds)
{
    struct Case {
        const char* name;
        double price;
        int quantity;
        EditorMode mode;
        const char* keys;
        double lineKeeps;  // the price, or the quantity, after the keys
        bool refused;
    };
    const Case cases[] = {
        {"quantity past the bound", 999'999'999'999.0, 1, EditorMode::quantity, "11", 1, true},
        {"quantity up to the bound", 999'999'999'999.0, 1, EditorMode::quantity, "10", 10, false},
        {"price past the bound", 10.0, 20, EditorMode::price, "500000000001", 500'000'000'00.0, true},
        {"price up to the bound", 10.0, 20, EditorMode::price, "499999999999", 499'999'999'999.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorLineFixture f(c.price, c.quantity);
        CartLineEditorState state(f.line, f.context());
        state.setMode(c.mode);
        for (const QChar k : QString::fromLatin1(c.keys)) {
            state.pressKey(QString(k));
            state.sync(f.context());
        }
        if (c.mode == EditorMode::quantity) EXPECT_EQ(f.line->quantity, int(c.lineKeeps));
        else EXPECT_EQ(f.line->overridePrice.value_or(0), c.lineKeeps);
        EXPECT_EQ(state.notice(), c.refused ? QStringLiteral("Line total is too large.") : QString());
    }
}

// A refusal goes once the line changes another way (the line's + and -
// buttons), not only at the next key; a redraw that changes nothing keeps it.
TEST(CartLineEditor, ARefusalGoesWhenTheLineChanges)
{
    struct Case {
        const char* name;
        double price;
        EditorMode mode;
        const char* keys;
        const char* notice;
    };
    const Case cases[] = {
        {"quantity", 10.0, EditorMode::quantity, "100000", "Quantity cannot be more than 99,999"},
        {"price", 10.0, EditorMode::price, "1000000000000", "Price is too large."},
        {"line total", 999'999'999'999.0, EditorMode::quantity, "11", "Line total is too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorLineFixture f(c.price, 1);
        CartLineEditorState state(f.line, f.context());
        state.setMode(c.mode);
        for (const QChar k : QString::fromLatin1(c.keys)) {
            state.pressKey(QString(k));
            state.sync(f.context());
        }
        ASSERT_EQ(state.notice(), QString::fromLatin1(c.notice));
        state.sync(f.context());
        EXPECT_EQ(state.notice(), QString::fromLatin1(c.notice)) << "a redraw with nothing changed";
        f.line->quantity += 1;  // the line's +
        state.sync(f.context());
        EXPECT_TRUE(state.notice().isEmpty());
    }
}

// Through the till's own price rule: what is typed on a line with an option is
// what the line then costs, not that plus the option again.
TEST(CartLineEditor, TypedPriceOnALineWithOptionsIsTheLinePrice)
{
    UserSession::begin(QStringLiteral("cashier"));
    {
        DraftCartService drafts(QStringLiteral("unused.db"));
        CartTabs tabs(drafts);
        CartEditor editor(tabs, {});
        (void)tabs.createNewSession();
        Product p;
        p.id = QStringLiteral("pizza");
        p.name = QStringLiteral("Pizza");
        p.price = 10.0;
        editor.addProduct(p, {}, {SelectedAttributeOption{QStringLiteral("l"), QStringLiteral("Large"), 2.0}});
        const CartLine line = tabs.activeCart().front();
        CartLineEditorContext context;
        context.money = MoneySettings::current();
        context.onChangeItemQuantity = [&](const CartLine& l, int q) { editor.changeItemQuantity(l, q); };
        context.onChangeItemPrice = [&](const CartLine& l, double v) { editor.changeItemPrice(l, v); };
        context.onChangeItemDiscount = [&](const CartLine& l, std::optional<double> d) {
            editor.changeItemDiscount(l, d.value_or(0));
        };
        CartLineEditorState state(line, context);
        EXPECT_EQ(state.field(EditorMode::price), "12.0");
        qint64 t = 0;
        for (const int key : {int(Qt::Key_P), int(Qt::Key_1), int(Qt::Key_5)}) {
            ASSERT_TRUE(state.handleKey(key, t += 200, false));
            state.sync(context);
        }
        EXPECT_NEAR(line->unitPrice(), 15.0, 1e-9);
        EXPECT_EQ(state.field(EditorMode::price), "15");
        for (const int key : {int(Qt::Key_P), int(Qt::Key_1), int(Qt::Key_2)}) {
            ASSERT_TRUE(state.handleKey(key, t += 200, false));
            state.sync(context);
        }
        EXPECT_NEAR(line->unitPrice(), 12.0, 1e-9);
        EXPECT_FALSE(line->overridePrice.has_value());
    }
    UserSession::end();
}
