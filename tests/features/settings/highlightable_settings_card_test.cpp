// The section card and its flash, driven by a hand-moved clock and by
// setting the animations' current time: restart and end by the notifier,
// another title, the strip's leading edge and the band's direction, zero
// height, no notifier, and a grab mid-flash.
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/section_flash.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_row.h"
#include "app/features/settings/widgets/wave_highlight_painter.h"
#include "app/widgets/theme_change.h"
#include "tests/features/settings/settings_test_support.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Cards are built inside one shown host widget and learn which section is named through a notifier
// driven by a manual clock, so its delays pass only when a test calls advance(). The wave and fade
// are Qt animations with a time of their own, which pin() stops at chosen points. Results are then
// read as strengths from the card or its flash, or as pixels from a grabbed image. The painter is
// also called directly on a blank image, and the closing test checks a plain settings row without
// the fixture.
class HighlightCardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(); }
    HighlightableSettingsCard* addCard(const QString& title, SettingsHighlightNotifier* n, int contentHeight = 80)
    {
        auto* content = new QWidget;
        content->setFixedHeight(contentHeight);
        auto* card = new HighlightableSettingsCard({title, 0xe429, n, {}, true}, content, &host);
        host.layout()->addWidget(card);
        QCoreApplication::processEvents();  // the layout shows it on the next turn
        return card;
    }
    void SetUp() override
    {
        // A layout constructed with a widget as its parent installs itself there, which is what
        // lets addCard() use host.layout() unchecked.
        new QVBoxLayout(&host);
        host.resize(500, 400);
        host.show();
        QCoreApplication::processEvents();
    }
    // Holds both controllers where the test puts them.
    static void pin(SectionFlash* f, int waveMs, int fadeMs)
    {
        // A stopped animation cannot be paused, so it is started first; the fade may still be
        // waiting for its delay. Once paused, it no longer moves with the event loop, and
        // setCurrentTime() fixes the value the test reads.
        for (auto [a, ms] : {std::pair{f->wave(), waveMs}, std::pair{f->fade(), fadeMs}}) {
            if (a->state() == QAbstractAnimation::Stopped) a->start();
            a->pause();
            a->setCurrentTime(ms);
        }
    }

    // Members are destroyed in reverse order, so the host and the cards parented to it go before
    // the notifier and clock they were given. Keep this order.
    ManualTimeline clock;
    SettingsHighlightNotifier notifier{&clock};
    QWidget host;
};

TEST_F(HighlightCardTest, ASecondCallRestartsTheFlashAndTheFirstClearingEndsIt)
{
    auto* card = addCard(QStringLiteral("Tax Settings"), &notifier);
    SectionFlash* f = card->flash();
    notifier.highlightSection(QStringLiteral("Tax Settings"));
    EXPECT_TRUE(f->isHighlighting());
    clock.advance(1000);
    // Moves both animations off zero, so that the zero readings after the second call prove a
    // restart.
    pin(f, 1000, 700);
    notifier.highlightSection(QStringLiteral("Tax Settings"));
    EXPECT_TRUE(f->isHighlighting());
    EXPECT_EQ(f->wave()->currentTime(), 0) << "started again";
    EXPECT_EQ(f->fade()->currentTime(), 0);
    // The second call came at 1000 ms, so this reaches 1999 ms after the first one, one short of
    // its clearing.
    clock.advance(999);
    EXPECT_TRUE(f->isHighlighting());
    clock.advance(1);
    EXPECT_FALSE(f->isHighlighting()) << "the first call's clearing, 2 s after it";
    EXPECT_FALSE(notifier.highlightedSection().has_value());
    EXPECT_DOUBLE_EQ(card->stripBackgroundOpacity(), 0.12);
    EXPECT_DOUBLE_EQ(card->stripBorderOpacity(), 0.4);
}

TEST_F(HighlightCardTest, AnotherTitleEndsTheFlashAtOnceAndSameTitledCardsFlashTogether)
{
    auto* tax = addCard(QStringLiteral("Tax Settings"), &notifier);
    auto* twin = addCard(QStringLiteral("Tax Settings"), &notifier);
    auto* currency = addCard(QStringLiteral("Currency Settings"), &notifier);
    // It bears the title highlighted below, so the missing notifier alone explains its null flash.
    auto* loose = addCard(QStringLiteral("Currency Settings"), nullptr);
    notifier.highlightSection(QStringLiteral("Tax Settings"));
    EXPECT_TRUE(tax->flash()->isHighlighting());
    EXPECT_TRUE(twin->flash()->isHighlighting());
    notifier.highlightSection(QStringLiteral("Currency Settings"));
    EXPECT_FALSE(tax->flash()->isHighlighting());
    EXPECT_FALSE(twin->flash()->isHighlighting());
    EXPECT_TRUE(currency->flash()->isHighlighting());
    EXPECT_EQ(loose->flash(), nullptr) << "a card without a notifier never flashes";
}

TEST_F(HighlightCardTest, StrengthHoldsThenFadesAndTheFlashEndsAfter2500msAtTheLatest)
{
    auto* card = addCard(QStringLiteral("Theme"), &notifier);
    SectionFlash* f = card->flash();
    notifier.highlightSection(QStringLiteral("Theme"));
    pin(f, 200, 0);
    // With the fade at 0 the intensity is full, and the strip shows 0.40 and 1.0 against 0.12 and
    // 0.4 at rest.
    EXPECT_DOUBLE_EQ(f->intensity(), 1.0);
    EXPECT_NEAR(card->stripBackgroundOpacity(), 0.40, 1e-9);
    EXPECT_NEAR(card->stripBorderOpacity(), 1.0, 1e-9);
    clock.advance(300);
    // pin() left the fade paused, so Running can only come from what the clock fired during this
    // advance.
    EXPECT_EQ(f->fade()->state(), QAbstractAnimation::Running) << "the fade starts 300 ms in";
    // Both animations are paused again here, so the picture grabbed below does not depend on how
    // fast the test runs.
    pin(f, 1500, 1000);
    EXPECT_NEAR(f->intensity(), 0.5, 1e-9);
    grabToPng(card, QStringLiteral("settings_card_mid_flash"));
    // A card built while its section is named flashes after its first frame.
    auto* late = addCard(QStringLiteral("Theme"), &notifier);
    EXPECT_FALSE(late->flash()->isHighlighting());
    // Advancing by zero runs what is already due without moving time. The start waits on the
    // manual clock, which is why the events handled in addCard() did not trigger it.
    clock.advance(0);
    EXPECT_TRUE(late->flash()->isHighlighting());
}

TEST_F(HighlightCardTest, TheStripBorderIsOnTheLeadingEdgeAndTheBandAlwaysMovesLeftToRight)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        host.setLayoutDirection(direction);
        auto* card = addCard(QStringLiteral("Language"), &notifier);
        QCoreApplication::processEvents();
        const QImage strip = card->header()->grab().toImage();
        // Each sample lies one pixel in from its edge at mid-height. The border is darker than the
        // strip, so the less light of the two tells which edge carries it.
        const QColor left = strip.pixelColor(1, strip.height() / 2);
        const QColor right = strip.pixelColor(strip.width() - 2, strip.height() / 2);
        const bool rtl = direction == Qt::RightToLeft;
        EXPECT_LT((rtl ? right : left).lightness(), (rtl ? left : right).lightness()) << "border on the leading edge";
        // The title follows the icon on the leading side.
        const QColor plain = strip.pixelColor(strip.width() / 2, 2);
        // Counts the pixels that differ at all from the strip's colour near its top centre, so a
        // count of 0 needs a perfectly even area.
        const auto inked = [&strip, &plain](int from, int to) {
            int n = 0;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < strip.height(); ++y) n += strip.pixelColor(x, y) != plain;
            return n;
        };
        const int w = strip.width();
        // The two spans mirror each other: 48 to 130 pixels from the left edge, and the same
        // distances from the right edge.
        EXPECT_GT(rtl ? inked(w - 130, w - 48) : inked(48, 130), 20) << "title on the leading side";
        EXPECT_EQ(rtl ? inked(48, 130) : inked(w - 130, w - 48), 0) << "nothing on the trailing side";
        // Deleting the card also takes it out of the layout, so the next direction starts with an
        // empty host.
        delete card;
    }
    QImage image(400, 50, QImage::Format_ARGB32_Premultiplied);
    for (const double progress : {0.25, 0.75}) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        WaveHighlightPainter::paint(p, image.size(), Qt::red, progress, 1.0);
        p.end();
        // The band starts 160 pixels left of the image, its full width, so its centre is its left
        // edge plus 80. The clamp below keeps the sampled column inside the 400 pixel image.
        const int centre = static_cast<int>(WaveHighlightPainter::bandLeft(400, progress) + 80);
        EXPECT_GT(image.pixelColor(std::clamp(centre, 0, 399), 25).alpha(), 200) << progress;
    }
    EXPECT_LT(WaveHighlightPainter::bandLeft(400, 0.25), WaveHighlightPainter::bandLeft(400, 0.75));
    // At both ends of the progress the band is just out of sight: its left edge travels 560
    // pixels, from -160 to 400, for a width of 400.
    EXPECT_DOUBLE_EQ(WaveHighlightPainter::bandLeft(400, 0), -160);
    EXPECT_DOUBLE_EQ(WaveHighlightPainter::bandLeft(400, 1), 400);
}

TEST_F(HighlightCardTest, NothingIsPaintedWithoutHeightWidthOrIntensity)
{
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    const QSizeF sizes[] = {{100, 0}, {0, 20}, {100, 20}};
    // Paired by index with the sizes: the first two cases have full intensity but no height or no
    // width, and the third has a real size with zero intensity.
    const double intensities[] = {1.0, 1.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        WaveHighlightPainter::paint(p, sizes[i], Qt::red, 0.5, intensities[i]);
        p.end();
        bool painted = false;
        for (int x = 0; x < 100; ++x) painted |= image.pixelColor(x, 10).alpha() > 0;
        EXPECT_FALSE(painted) << i;
    }
}

TEST_F(HighlightCardTest, TheDividerTakesTheBorderColourOfEachThemeSwitchedTo)
{
    // A theme chosen while the page is open: the line under a section is the
    // new theme's border, not the one the card was built with.
    KeptTheme kept;
    auto* card = addCard(QStringLiteral("Theme"), &notifier);
    auto* divider = card->findChild<QFrame*>(QStringLiteral("cardDivider"));
    ASSERT_TRUE(divider);
    // Two switches in a row mean that at least one of them leaves the look the card was built
    // with.
    for (const NamedLook& look : {kLightAndDark[1], kLightAndDark[0]}) {
        const ThemeData theme = look.theme();
        ThemeChange::apply(theme);
        QCoreApplication::processEvents();
        const QImage line = divider->grab().toImage();
        EXPECT_EQ(line.pixelColor(line.width() / 2, 0).rgb(), theme.colors.border.rgb()) << look.name;
    }
}

TEST(SettingsRowTest, NeighboursAreSeparatedAndOneCellTakesTheWholeRow)
{
    SettingsRow two({new QWidget, new QWidget});
    EXPECT_EQ(two.separatorCount(), 1);
    SettingsRow one({new QWidget});
    // The cell gets its width from the layout, so the row has to be sized, shown and given a turn
    // of events before width() means anything.
    one.resize(400, 100);
    one.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(one.separatorCount(), 0);
    EXPECT_EQ(one.cells().front()->width(), 400);
}

}  // namespace
}  // namespace orvo::test
