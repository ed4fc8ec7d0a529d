#include "app/core/user_session.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using orvo::EnhancedSnackBar;
using orvo::NotificationCard;

class EnhancedSnackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvo::MaterialIcons::ensureLoaded();
        window.resize(900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }
    void TearDown() override
    {
        if (NotificationCard* card = EnhancedSnackBar::current()) card->dismiss();
        orvo::UserSession::end();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    QWidget* context = new QWidget(&window);
};

TEST_F(EnhancedSnackBarTest, EachKindHasItsColourAndDuration)
{
    const orvo::AppColors& colors = orvo::appColors();
    struct Case {
        std::function<void()> show;
        QColor background;
        int durationMs;
    };
    const Case cases[] = {
        {[&] { EnhancedSnackBar::showSuccess(context, QStringLiteral("Saved")); }, colors.success, 3000},
        {[&] { EnhancedSnackBar::showError(context, QStringLiteral("Failed")); }, colors.error, 4000},
        {[&] { EnhancedSnackBar::showWarning(context, QStringLiteral("Careful")); }, colors.warning, 3000},
        {[&] { EnhancedSnackBar::showInfo(context, QStringLiteral("Note")); }, colors.info, 3000},
        {[&] { EnhancedSnackBar::showError(context, QStringLiteral("Long"), 9s); }, colors.error, 9000},
    };
    for (const Case& c : cases) {
        c.show();
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->background(), c.background);
        // Painted in the kind's hue, dark enough for the white message (4.5:1).
        const QColor painted = card->grab().toImage().pixelColor(card->width() - 4, card->height() / 2);
        EXPECT_GE(orvo::toneContrast(painted, Qt::white), 4.5) << c.background.name().toStdString();
        EXPECT_NEAR(painted.hslHueF(), c.background.hslHueF(), 0.03) << c.background.name().toStdString();
        EXPECT_EQ(card->durationMs(), c.durationMs);
        EXPECT_EQ(card->parentWidget(), &window) << "the card covers the whole window";
    }
}

// "Saved" used to show as the write returned, before the disk confirmed it.
TEST_F(EnhancedSnackBarTest, ASuccessOnceDurableWaitsForTheDiskAndARefusalSaysSo)
{
    const orvo::AppColors& colors = orvo::appColors();
    {
        QPromise<void> flush;
        flush.start();
        EnhancedSnackBar::showSuccessOnceDurable(context, flush.future(), QStringLiteral("Product saved"));
        QCoreApplication::processEvents();
        EXPECT_EQ(EnhancedSnackBar::current(), nullptr) << "saved before the disk confirmed it";
        flush.finish();
        ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 10000));
        EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Product saved"));
        EXPECT_EQ(EnhancedSnackBar::current()->background(), colors.success);
        EnhancedSnackBar::current()->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        QPromise<void> flush;
        flush.start();
        EnhancedSnackBar::showSuccessOnceDurable(context, flush.future(), QStringLiteral("Product saved"));
        flush.setException(std::make_exception_ptr(std::runtime_error("Cannot flush t.db-wal: No space left on device")));
        flush.finish();
        ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 10000));
        EXPECT_EQ(EnhancedSnackBar::current()->background(), colors.error);
        EXPECT_TRUE(EnhancedSnackBar::current()->message().contains(QStringLiteral("No space left on device")))
            << EnhancedSnackBar::current()->message().toStdString();
        EnhancedSnackBar::current()->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Already on the disk: at once.
    QPromise<void> done;
    done.start();
    done.finish();
    EnhancedSnackBar::showSuccessOnceDurable(context, done.future(), QStringLiteral("Contact updated"));
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Contact updated"));
}

// A busy window may paint a card late: its time counts from the first
// paint, so it is seen as long as meant (a hidden window's card still ends).
TEST_F(EnhancedSnackBarTest, ACardsTimeCountsFromItsFirstPaint)
{
    QWidget hidden;
    hidden.resize(600, 400);
    auto* inside = new QWidget(&hidden);
    EnhancedSnackBar::showCustom(inside, Qt::darkGreen, {}, QStringLiteral("Sale #7 completed successfully"), {}, {}, 100ms);
    QPointer<NotificationCard> card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    QTest::qWait(400);
    EXPECT_EQ(EnhancedSnackBar::current(), card.data()) << "gone before anyone could see it";
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden, 30000));
    EXPECT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() == nullptr; }, 10000)) << "stays after being seen";
}

TEST_F(EnhancedSnackBarTest, ANewCardReplacesTheOldOneAndOutlivesItsTimer)
{
    EnhancedSnackBar::showCustom(context, Qt::darkGreen, {}, QStringLiteral("first"), {}, {}, 150ms);
    QPointer<NotificationCard> first = EnhancedSnackBar::current();
    EnhancedSnackBar::showCustom(context, Qt::darkBlue, {}, QStringLiteral("second"), {}, {}, 10min);
    NotificationCard* second = EnhancedSnackBar::current();
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    // Past the first card's time: due timers fire in the order of their
    // deadlines, so a timer of twice its time started now fires after it.
    QObject timerOwner;
    bool passed = false;
    QTimer::singleShot(300ms, &timerOwner, [&passed] { passed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&passed] { return passed; }, 30000));
    EXPECT_EQ(EnhancedSnackBar::current(), second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(window.findChildren<NotificationCard*>().size(), 1);
}

TEST_F(EnhancedSnackBarTest, ACardLeavesWhenItsTimeIsUp)
{
    EnhancedSnackBar::showCustom(context, Qt::darkGreen, {}, QStringLiteral("short"), {}, {}, 100ms);
    EXPECT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() == nullptr; }, 30000));
}

TEST_F(EnhancedSnackBarTest, AnActionThatShowsAnotherMessageKeepsTheNewCard)
{
    int actions = 0;
    EnhancedSnackBar::showSuccess(context, QStringLiteral("Item deleted"), QStringLiteral("Undo"), [&] {
        ++actions;
        EnhancedSnackBar::showInfo(context, QStringLiteral("Restored"));
    });
    NotificationCard* card = EnhancedSnackBar::current();
    auto* action = card->findChild<QPushButton*>(QStringLiteral("notificationAction"));
    ASSERT_NE(action, nullptr);
    action->click();
    EXPECT_EQ(actions, 1);
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Restored"));
}

TEST_F(EnhancedSnackBarTest, CloseButtonDismissesAtOnce)
{
    EnhancedSnackBar::showWarning(context, QStringLiteral("Low stock"));
    auto* close = EnhancedSnackBar::current()->findChild<QToolButton*>(QStringLiteral("notificationClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr);
}

TEST_F(EnhancedSnackBarTest, RestsTwentyPixelsFromTheBottomRightAndWrapsLongText)
{
    // Long enough to stay while a slow machine slides it in.
    EnhancedSnackBar::showError(context,
                                QStringLiteral("The document could not be saved because the local database "
                                               "is busy. Please try again in a moment."),
                                10min);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
    EXPECT_EQ(card->geometry().right(), window.width() - 1 - NotificationCard::kMargin);
    EXPECT_EQ(card->geometry().bottom(), window.height() - 1 - NotificationCard::kMargin);
    EXPECT_GE(card->width(), NotificationCard::kMinWidth);
    EXPECT_LE(card->width(), NotificationCard::kMaxWidth);
    orvo::test::grabToPng(&window, QStringLiteral("snackbar_error"));
    window.resize(700, 500);
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
}

// A window's navigation column keeps its foot (the sync and status buttons)
// in sight: the card rests beside it, on either side of a window of either
// direction, and follows it when it widens.
TEST_F(EnhancedSnackBarTest, ACardRestsBesideTheNavigationNeverOverIt)
{
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        bool railAtRight;
    };
    for (const Case& c : {Case{"left to right", Qt::LeftToRight, false}, Case{"right to left", Qt::RightToLeft, true}}) {
        SCOPED_TRACE(c.name);
        window.setLayoutDirection(c.direction);
        auto* rail = new QWidget(&window);
        NotificationCard::keepClearOf(rail);
        const auto placeRail = [&](int width) {
            rail->setGeometry(c.railAtRight ? window.width() - width : 0, 0, width, window.height());
        };
        placeRail(80);
        rail->show();
        EnhancedSnackBar::showError(context, QStringLiteral("Failed to sync"), 10min);
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card);
        for (const int width : {80, 240}) {
            placeRail(width);
            ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
            EXPECT_FALSE(card->geometry().intersects(rail->geometry())) << width;
            EXPECT_EQ(card->geometry().bottom(), window.height() - 1 - NotificationCard::kMargin) << width;
            // Still at the window's right end, short of a rail there by the margin.
            EXPECT_EQ(card->geometry().right(), (c.railAtRight ? rail->geometry().left() : window.width()) - 1 -
                                                    NotificationCard::kMargin)
                << width;
        }
        card->dismiss();
        delete rail;
    }
    window.setLayoutDirection(Qt::LeftToRight);
}

// Messages often carry names from elsewhere (a sender's file, a contact):
// one that looks like markup reads as written, not bold or as a picture.
TEST_F(EnhancedSnackBarTest, AMessageThatLooksLikeMarkupReadsAsWritten)
{
    const QString message = QStringLiteral("Document saved to Downloads/<h1>Big</h1> <img src=\"x.png\">.pdf");
    EnhancedSnackBar::showError(context, message, 10min);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    auto* text = card->findChild<QLabel*>(QStringLiteral("notificationMessage"));
    ASSERT_TRUE(text);
    EXPECT_EQ(orvo::test::writtenText(text), message);
}

// A saved file's long path wraps inside the card, in both directions: no
// line runs past the label (a file name longer than a line was cut at the
// card's edge), and the message reads as it was given.
// A saved file's path, and a name typed as one long word (a table's), in
// either direction.
TEST_F(EnhancedSnackBarTest, ALongPathOrNameWrapsInsideTheCard)
{
    const QString path =
        QStringLiteral("/home/rana/Documents/Orvo/DeliveryLabel_9_2027-01-03T03-29-21-849_of_the_order_E604-D001_for_Local_Lina.pdf");
    const QString name = QStringLiteral("\"") + QString(160, QLatin1Char('W')) + QStringLiteral("\"");
    const std::pair<QString, Qt::LayoutDirection> messages[] = {
        {QStringLiteral("Delivery label saved to: ") + path, Qt::LeftToRight},
        {QStringLiteral("تم حفظ ملصق التوصيل في: ") + path, Qt::RightToLeft},
        {QStringLiteral("Table ") + name + QStringLiteral(" updated."), Qt::LeftToRight},
        {QStringLiteral("تم تحديث الطاولة ") + name + QLatin1Char('.'), Qt::RightToLeft},
    };
    for (const auto& [message, direction] : messages) {
        window.setLayoutDirection(direction);
        EnhancedSnackBar::showSuccess(context, message);
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->message(), message);
        auto* text = card->findChild<QLabel*>(QStringLiteral("notificationMessage"));
        ASSERT_TRUE(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->pos() == card->restingPosition(); }, 30000));
        // The words are white on the card: none may run into the label's far edge (the
        // end of its lines), where a line too long is clipped.
        const QImage drawn = card->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        const QRect area(text->mapTo(card, QPoint(0, 0)), text->size());
        const int x = direction == Qt::RightToLeft ? area.left() : area.right();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (QColor(drawn.pixel(int(x * ratio), int(y * ratio))).lightness() > 200) ++ink;
        EXPECT_EQ(ink, 0) << message.toStdString() << ": words cut at the label's edge x " << x;
        card->dismiss();
    }
    window.setLayoutDirection(Qt::LeftToRight);
}

// Frame by frame while it slides in, and in a window narrower than a card.
TEST_F(EnhancedSnackBarTest, ACardStaysInsideTheWindowWhileItSlidesIn)
{
    for (const QSize size : {QSize(900, 600), QSize(240, 400)}) {
        window.resize(size);
        EnhancedSnackBar::showSuccess(context, QStringLiteral("Image saved to Downloads/orvo_image_2025-03-07_14-05-09.jpg"));
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card);
        QRect outside;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (!window.rect().contains(card->geometry())) outside = card->geometry();
            return card->pos() == card->restingPosition();
        }, 30000));
        EXPECT_TRUE(outside.isNull()) << size.width() << ": at " << outside.x() << "," << outside.y() << " "
                                      << outside.width() << "x" << outside.height();
    }
}

// An error shown in a dialog rises above its buttons, whatever their row's
// height or the dialog's width, and stays there while the dialog resizes.
TEST_F(EnhancedSnackBarTest, ANoticeInADialogLeavesItsButtonsInReach)
{
    for (const QSize size : {QSize(560, 380), QSize(420, 300), QSize(760, 520)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QDialog dialog(&window);
        auto* column = new QVBoxLayout(&dialog);
        auto* name = new QLineEdit(&dialog);
        column->addWidget(name);
        column->addStretch(1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, &dialog);
        column->addWidget(buttons);
        dialog.resize(size);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EnhancedSnackBar::showError(name, QStringLiteral("A group with this name already exists"), 10min);
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card);
        ASSERT_EQ(card->parentWidget(), &dialog);
        ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
        EXPECT_TRUE(orvo::test::buttonsUnderNotices(&dialog).isEmpty())
            << orvo::test::buttonsUnderNotices(&dialog).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dialog.rect().contains(card->geometry()));
        orvo::test::grabToPng(&dialog, QStringLiteral("snackbar_in_dialog_%1").arg(size.width()));
        dialog.resize(size + QSize(40, 60));
        ASSERT_TRUE(QTest::qWaitFor([card] { return card->pos() == card->restingPosition(); }, 30000));
        EXPECT_TRUE(orvo::test::buttonsUnderNotices(&dialog).isEmpty());
        card->dismiss();
    }
}

TEST_F(EnhancedSnackBarTest, NoWindowShowsNothingAndDoesNotThrow)
{
    EXPECT_NO_THROW(EnhancedSnackBar::showInfo(nullptr, QStringLiteral("nowhere")));
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr);
}

}  // namespace

// A card of a signed-in user ends with the user's session, however long it was
// to stay ("Document saved" stays a day); one of the login page has no session
// to end with and stays into the next sign-in.
TEST_F(EnhancedSnackBarTest, ACardEndsWithTheSessionItWasShownIn)
{
    orvo::UserSession::begin(QStringLiteral("amira"));
    EnhancedSnackBar::showSuccess(context, QStringLiteral("Document saved"), QStringLiteral("Open"), [] {}, 24h);
    QPointer<NotificationCard> signedIn = EnhancedSnackBar::current();
    ASSERT_NE(signedIn, nullptr);
    orvo::UserSession::end();
    EXPECT_TRUE(signedIn.isNull() || !signedIn->isVisible());
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr);

    EnhancedSnackBar::showError(context, QStringLiteral("Password incorrect"), 10min);
    QPointer<NotificationCard> loginPage = EnhancedSnackBar::current();
    orvo::UserSession::begin(QStringLiteral("amira"));
    ASSERT_FALSE(loginPage.isNull());
    EXPECT_TRUE(loginPage->isVisible());
    // Another user's sign-in ends the first user's session and its cards.
    EnhancedSnackBar::showInfo(context, QStringLiteral("Synced"));
    QPointer<NotificationCard> first = EnhancedSnackBar::current();
    orvo::UserSession::begin(QStringLiteral("basil"));
    EXPECT_TRUE(first.isNull() || !first->isVisible());
}
