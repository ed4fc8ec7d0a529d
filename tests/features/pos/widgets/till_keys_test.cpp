// The till's keyboard: the scanner wedge tells a scanner's burst from a
// person's typing, the key chain offers keys wedge first, then line editor,
// and a scan is read by the content area (short codes warn, codes are looked
// up in the whole catalogue, nothing is read while a text field has focus).
#include "app/widgets/key_handler_chain.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/widgets/scan_wedge.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::KeyHandlerChain;
using orvo::POSContent;
using orvo::Product;
using orvo::ScanWedge;

QKeyEvent keyPress(QChar c)
{
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
}

QKeyEvent enterPress()
{
    return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

// A wedge on a clock the test moves, recording what it passes on.
struct WedgeBench {
    qint64 now = 1000;
    QString passedOn;
    QStringList scans;
    ScanWedge wedge{[this](const QKeyEvent& key) { passedOn += key.text(); }, [this] { return now; }};

    WedgeBench()
    {
        QObject::connect(&wedge, &ScanWedge::scanned, [this](const QString& code) { scans << code; });
    }
    // Each key `gapMs` after the one before; answers what the wedge took.
    QList<bool> type(const QString& text, int gapMs, bool enter)
    {
        QList<bool> taken;
        for (QChar c : text) {
            now += gapMs;
            const QKeyEvent key = keyPress(c);
            taken << wedge.offer(key);
        }
        if (enter) {
            now += gapMs;
            const QKeyEvent key = enterPress();
            taken << wedge.offer(key);
        }
        return taken;
    }
};

TEST(ScanWedge, TellsAScannersBurstFromAPersonsTyping)
{
    struct Case {
        const char* name;
        QString keys;
        int gapMs;
        bool enter;
        QStringList scans;
        QString passedOn;  // after the gap has passed
        bool enterTaken;
    };
    const Case cases[] = {
        {"burst ended by Enter is one scan", QStringLiteral("4006381333931"), 8, true,
         {QStringLiteral("4006381333931")}, QString(), true},
        {"two quick characters and Enter still scan", QStringLiteral("12"), 10, true, {QStringLiteral("12")}, QString(),
         true},
        {"exactly the gap apart still counts as a burst", QStringLiteral("987"), ScanWedge::kGapMs, true,
         {QStringLiteral("987")}, QString(), true},
        {"keys further apart than the gap are typing", QStringLiteral("Q12"), ScanWedge::kGapMs + 1, true, {},
         QStringLiteral("Q12"), false},
        {"a lone character and Enter is typing", QStringLiteral("5"), 10, true, {}, QStringLiteral("5"), false},
        {"a burst without Enter is typing", QStringLiteral("Q12"), 10, false, {}, QStringLiteral("Q12"), false},
        {"spaces inside and around a burst are part of the code", QStringLiteral(" AB 12"), 8, true,
         {QStringLiteral(" AB 12")}, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WedgeBench bench;
        const QList<bool> taken = bench.type(c.keys, c.gapMs, c.enter);
        bench.wedge.flush();
        EXPECT_EQ(bench.scans, c.scans);
        EXPECT_EQ(bench.passedOn, c.passedOn);
        if (c.enter) {
            EXPECT_EQ(taken.last(), c.enterTaken);
        }
    }
}

// Keys as the window system stamps them, `stampGapMs` apart, read by a
// till that was busy: `readGapMs` apart on its own clock, and the wedge's
// timer coming due `stallMs` late after the first `beforeStall` keys.
TEST(ScanWedge, ReadsGapsFromTheKeysOwnTimesWhenTheTillWasBusy)
{
    struct Case {
        const char* name;
        int stampGapMs;
        int readGapMs;
        int beforeStall;
        int stallMs;
        QStringList scans;
        QString passedOn;
    };
    const QString code = QStringLiteral("4006381333931");
    const Case cases[] = {
        {"a scanner's keys read late and together are one scan", 5, 0, 0, 0, {code}, {}},
        {"a person's keys read together after a stall are typing", ScanWedge::kGapMs + 50, 1, 0, 0, {}, code},
        {"a timer late behind a busy thread looks again before giving a burst up", 5, 1, 4, 300, {code}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WedgeBench bench;
        ulong stamp = 50'000;
        for (int i = 0; i <= code.size(); ++i) {
            if (c.stallMs > 0 && i == c.beforeStall) {
                bench.now += c.stallMs;
                bench.wedge.gapPassed();
            }
            QKeyEvent key = i < code.size() ? keyPress(code.at(i)) : enterPress();
            stamp += static_cast<ulong>(c.stampGapMs);
            bench.now += c.readGapMs;
            key.setTimestamp(stamp);
            bench.wedge.offer(key);
        }
        bench.wedge.flush();
        EXPECT_EQ(bench.scans, c.scans);
        // A person's Enter goes on to the chain, past the wedge.
        EXPECT_EQ(bench.passedOn, c.passedOn);
    }
    // With nothing behind it, the late timer's second look gives the keys up.
    WedgeBench bench;
    bench.type(QStringLiteral("Q12"), 5, false);
    bench.now += 300;
    bench.wedge.gapPassed();
    EXPECT_EQ(bench.wedge.heldCount(), 3);
    bench.wedge.gapPassed();
    EXPECT_EQ(bench.passedOn, QStringLiteral("Q12"));
}

TEST(ScanWedge, HeldKeysGoOnInOrderWhenTheGapPassesWithoutAKey)
{
    WedgeBench bench;
    bench.type(QStringLiteral("Q12"), 5, false);
    EXPECT_EQ(bench.passedOn, QString()) << "held while a burst may be forming";
    // The wedge's own timer ends the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bench.passedOn == QLatin1String("Q12"); }, 30000));
    EXPECT_EQ(bench.wedge.heldCount(), 0);
}

TEST(ScanWedge, LeavesShortcutsAndRepeatsAlone)
{
    WedgeBench bench;
    const QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    EXPECT_FALSE(bench.wedge.offer(ctrlF));
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    EXPECT_FALSE(bench.wedge.offer(repeat));
    const QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(bench.wedge.offer(f5));
    EXPECT_EQ(bench.wedge.heldCount(), 0);
}

// A window with the till's content area, a button holding the focus (a
// cashier's focus is rarely in a field) and a text field.
class TillKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvo::test::applyTheme();
        auto* column = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("focus"), &window);
        field = new QLineEdit(&window);
        content = new POSContent(nullptr, &window);
        column->addWidget(button);
        column->addWidget(field);
        column->addWidget(content, 1);
        window.resize(1000, 700);
        content->setSidebar(nullptr, [this](const QKeyEvent& key) {
            if (!lineEditorOpen) return false;
            lineEditorKeys += key.text();
            return true;
        });
        content->wedge()->setClock([this] { return now; });
        orvo::POSContentInputs in;
        tea.id = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.barcode = QStringLiteral("4006381333931");
        in.findBarcode = [this](const QString& code) -> std::optional<Product> {
            lookedUp << code;
            if (code == *tea.barcode) return tea;
            return std::nullopt;
        };
        in.onAddToCart = [this](const Product& p) { added << p.id; };
        content->setInputs(in);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }, 30000));
    }

    // Keys as the focused widget receives them, `gapMs` apart on the wedge's clock.
    void type(const QString& text, int gapMs, bool enter)
    {
        QWidget* target = QApplication::focusWidget();
        for (QChar c : text) {
            now += gapMs;
            QTest::keyClick(target, c.toLatin1());
        }
        if (enter) {
            now += gapMs;
            QTest::keyClick(target, Qt::Key_Return);
        }
    }

    [[nodiscard]] static QString snackText()
    {
        auto* card = orvo::EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    POSContent* content = nullptr;
    Product tea;
    qint64 now = 1000;
    bool lineEditorOpen = true;
    QString lineEditorKeys;
    QStringList lookedUp;
    QStringList added;
};

// Space on the focused button presses it at once; in a field it is typing
// as before, and a burst's spaces stay in its code.
TEST_F(TillKeysTest, SpacePressesTheFocusedButtonAndStaysInABurst)
{
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    lineEditorOpen = false;
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(content->wedge()->heldCount(), 0);
    tea.barcode = QStringLiteral("AB 12");
    type(QStringLiteral("AB 12"), 5, true);
    EXPECT_EQ(lookedUp, QStringList{QStringLiteral("AB 12")});
    EXPECT_EQ(pressed, 1);
}

TEST_F(TillKeysTest, AScannerBurstNeverReachesTheOpenLineEditor)
{
    type(QStringLiteral("4006381333931"), 5, true);
    EXPECT_EQ(added, QStringList{QStringLiteral("tea")});
    content->wedge()->flush();
    EXPECT_EQ(lineEditorKeys, QString()) << "the barcode's digits became a quantity";
}

TEST_F(TillKeysTest, TypedKeysReachTheLineEditorInOrder)
{
    type(QStringLiteral("Q12"), ScanWedge::kGapMs + 50, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineEditorKeys == QLatin1String("Q12"); }, 30000)) << lineEditorKeys.toStdString();
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(TillKeysTest, ScansWhileATextFieldHasFocusAreTheFieldsText)
{
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 30000));
    ASSERT_TRUE(KeyHandlerChain::focusIsInTextField());
    type(QStringLiteral("4006381333931"), 5, true);
    EXPECT_EQ(field->text(), QStringLiteral("4006381333931"));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(lookedUp.isEmpty());
    EXPECT_EQ(lineEditorKeys, QString());
}

TEST_F(TillKeysTest, ScanOutcomes)
{
    struct Case {
        const char* name;
        QString scan;
        QStringList added;
        QString message;
    };
    const Case cases[] = {
        {"two characters warn", QStringLiteral("12"), {}, QStringLiteral("Invalid barcode: too short")},
        {"spaces around a code are trimmed", QStringLiteral(" 4006381333931 "), {QStringLiteral("tea")}, QString()},
        {"three spaces warn", QStringLiteral("   "), {}, QStringLiteral("Invalid barcode: too short")},
        {"an unknown code is named", QStringLiteral("777"), {},
         QStringLiteral("Product with barcode \"777\" not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        added.clear();
        if (auto* card = orvo::EnhancedSnackBar::current()) card->close();
        content->handleBarcodeInput(c.scan);
        EXPECT_EQ(added, c.added);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(snackText(), c.message);
        }
    }
}

TEST_F(TillKeysTest, ATwoCharacterScanFromTheKeyboardWarns)
{
    type(QStringLiteral("12"), 5, true);
    EXPECT_EQ(snackText(), QStringLiteral("Invalid barcode: too short"));
    EXPECT_EQ(lineEditorKeys, QString());
}

TEST_F(TillKeysTest, ScansAreIgnoredWhileTheSearchIsOpen)
{
    auto in = content->inputs();
    in.isSearchVisible = true;
    content->setInputs(in);
    type(QStringLiteral("4006381333931"), 5, true);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(lineEditorKeys, QString()) << "a burst is still no quantity";
}

// A control outside the till (the navigation rail) reached by keyboard
// while the till shows: Space presses it at once (held back as a possible
// scan, its press came after its release and pressed nothing), and a scan
// typed while it has the focus is still read as a scan, its Enter pressing nothing.
TEST(TillKeysOutsideTheTill, SpacePressesAFocusedControlOutsideTheTillAndAScanStillReads)
{
    orvo::test::applyTheme();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* rail = new QPushButton(QStringLiteral("Inventory"), &window);
    auto* till = new QWidget(&window);
    auto* content = new POSContent(nullptr, till);
    (new QVBoxLayout(till))->addWidget(content);
    row->addWidget(rail);
    row->addWidget(till, 1);
    window.resize(1000, 700);
    qint64 now = 1000;
    content->wedge()->setClock([&now] { return now; });
    Product tea;
    tea.id = QStringLiteral("tea");
    tea.barcode = QStringLiteral("4006381333931");
    QStringList added;
    orvo::POSContentInputs in;
    in.findBarcode = [&tea](const QString& code) -> std::optional<Product> {
        return code == *tea.barcode ? std::optional<Product>(tea) : std::nullopt;
    };
    in.onAddToCart = [&added](const Product& p) { added << p.id; };
    content->setInputs(in);
    int pressed = 0;
    QObject::connect(rail, &QPushButton::clicked, [&pressed] { ++pressed; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rail->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rail->hasFocus(); }, 30000));

    QTest::keyClick(rail, Qt::Key_Space);
    EXPECT_EQ(pressed, 1) << "the wedge held Space back from the focused control";
    for (QChar c : *tea.barcode) {
        now += 5;
        QTest::keyClick(rail, c.toLatin1());
    }
    now += 5;
    QTest::keyClick(rail, Qt::Key_Return);
    EXPECT_EQ(added, QStringList{QStringLiteral("tea")});
    EXPECT_EQ(pressed, 1) << "the scan's Enter pressed the focused control";
}

TEST(KeyHandlerChain, TextFieldRuleCoversEveryEditableField)
{
    QLineEdit line;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPushButton button;
    EXPECT_TRUE(KeyHandlerChain::isTextField(&line));
    EXPECT_FALSE(KeyHandlerChain::isTextField(&readOnly));
    EXPECT_FALSE(KeyHandlerChain::isTextField(&button));
    EXPECT_FALSE(KeyHandlerChain::isTextField(nullptr));
}

// An owner destroyed without removing its handler leaves the chain with it:
// the handler is never offered a key after its owner is gone.
TEST(KeyHandlerChain, AHandlerLeavesWithItsOwner)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    int offered = 0;
    auto* owner = new QObject;
    KeyHandlerChain::application().add(KeyHandlerChain::Stage::windowShortcuts, owner,
                                       [&offered](const QKeyEvent&) { ++offered; return false; });
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_GE(offered, 1);
    delete owner;
    const int before = offered;
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(offered, before);
}

// A quick Space on a focused button behind the wedge presses it once and
// leaves it up: whether the press goes on at once or after the wedge held it
// as a possible scan, its release follows it. A letter tapped in a field
// behind the wedge, held as a scan may be forming, still lands.
TEST(KeyHandlerChain, AQuickTapBehindTheWedgePressesTheFocusedButtonOnce)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    auto* field = new QLineEdit(&window);
    column->addWidget(button);
    column->addWidget(field);
    ScanWedge wedge([](const QKeyEvent& key) {
        KeyHandlerChain::application().passOn(key, KeyHandlerChain::Stage::scannerWedge);
    });
    KeyHandlerChain::application().add(KeyHandlerChain::Stage::scannerWedge, &wedge,
                                       [&wedge](const QKeyEvent& key) { return wedge.offer(key); },
                                       KeyHandlerChain::Focus::anywhere);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 5000));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 30000)) << "the tap never pressed the button";
    EXPECT_FALSE(button->isDown());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClick(field, Qt::Key_Q, Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QLatin1String("q"); }, 30000)) << field->text().toStdString();
}

}  // namespace
