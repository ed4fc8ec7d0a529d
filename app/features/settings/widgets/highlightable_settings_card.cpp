/*
 * Stacks a painted header strip, a padded content area and an optional divider, and lets a
 * SectionFlash animate the first two. The strip and the band keep no animation state: at each
 * paint they ask the card for its accent, its flash and its opacities. When the flash reports a
 * change, the card only schedules a repaint of both. Without a notifier there is no flash, and the
 * resting values are used throughout.
 */
#include "app/features/settings/widgets/highlightable_settings_card.h"

#include "app/features/settings/widgets/section_flash.h"
#include "app/features/settings/widgets/wave_highlight_painter.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace orvo {

namespace {

// QColor accepts alpha only from 0 to 1, so a computed opacity outside that range is clamped
// first.
QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// The strip: tinted background, the accent border on the leading edge, icon and title.
class CardHeaderStrip : public QWidget {
public:
    // Runs while the card is still being constructed, so it only stores the pointer; the card is
    // first read when painting.
    explicit CardHeaderStrip(HighlightableSettingsCard* card) : QWidget(card), card_(card)
    {
        setObjectName(QStringLiteral("cardHeader"));
        setFixedHeight(HighlightableSettingsCard::kHeaderHeight);
    }
    void setIcon(char16_t icon) { icon_ = icon; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A painter does not take the widget's direction: without it the
        // leading alignment of the title stays on the left in Arabic.
        p.setLayoutDirection(layoutDirection());
        const QColor accent = card_->accent();
        const SectionFlash* flash = card_->flash();
        const bool flashing = flash && flash->isFlashing();
        const double i = flash ? flash->intensity() : 0.0;
        p.fillRect(rect(), withOpacity(accent, card_->stripBackgroundOpacity()));
        const int b = HighlightableSettingsCard::kBorderWidth;
        // The leading edge is the right one in a right-to-left layout: a strip 300 wide has its 4
        // pixel border at x = 296.
        const QRect border = isRightToLeft() ? QRect(width() - b, 0, b, height()) : QRect(0, 0, b, height());
        p.fillRect(border, withOpacity(accent, card_->stripBorderOpacity()));
        // During a flash icon and title share one curve, 0.9 at intensity 0.5. At rest the icon
        // stays at 0.8 and the title is fully opaque.
        const double iconOpacity = flashing ? 0.8 + 0.2 * i : 0.8;
        const double titleOpacity = flashing ? 0.8 + 0.2 * i : 1.0;
        const int iconSize = 20;
        // visualRect mirrors the box for right-to-left: in a strip 300 wide the icon at x = 16
        // moves to x = 264. It sits 14 pixels from the top of the 48 pixel strip.
        const QRect iconBox = QStyle::visualRect(layoutDirection(), rect(),
                                                 QRect(16, (height() - iconSize) / 2, iconSize, iconSize));
        if (icon_) {
            p.setOpacity(iconOpacity);
            p.drawPixmap(iconBox, MaterialIcons::pixmap(icon_, accent, iconSize, devicePixelRatioF()));
            // Put back to full, or the title's own alpha from the pen would be multiplied by the
            // icon's.
            p.setOpacity(1.0);
        }
        QFont font = this->font();
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(withOpacity(accent, titleOpacity));
        // The title starts at 48 (16 margin, 20 icon, 12 gap) and leaves 16 at the far end, so a
        // strip 300 wide gives it 236. The place for the icon is kept even when there is none.
        const QRect textBox = QStyle::visualRect(layoutDirection(), rect(),
                                                 QRect(16 + iconSize + 12, 0, width() - 16 - iconSize - 12 - 16, height()));
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, card_->title());
    }

private:
    HighlightableSettingsCard* card_;
    char16_t icon_ = 0;
};

// Lies over the content and paints the moving band; takes no pointer input.
class CardWaveBand : public QWidget {
public:
    explicit CardWaveBand(HighlightableSettingsCard* card, QWidget* parent) : QWidget(parent), card_(card)
    {
        setObjectName(QStringLiteral("waveBand"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The band is in no layout, so it watches its parent's resizes to keep covering it.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // Keeps the band above content widgets that were added to the area later.
            raise();
        }
        // Never consumes the event, so the content area still handles its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        const SectionFlash* flash = card_->flash();
        // Paints nothing at rest or before the wave has started, which leaves the content as it
        // is.
        if (!flash || !flash->isFlashing() || flash->waveProgress() <= 0) return;
        QPainter p(this);
        WaveHighlightPainter::paint(p, size(), card_->accent(), flash->waveProgress(), flash->intensity());
    }

private:
    HighlightableSettingsCard* card_;
};

}  // namespace

HighlightableSettingsCard::HighlightableSettingsCard(Options options, QWidget* content, QWidget* parent)
    : QFrame(parent), options_(std::move(options)), content_(content)
{
    setObjectName(QStringLiteral("highlightableSettingsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new CardHeaderStrip(this);
    header->setIcon(options_.icon);
    header_ = header;
    column->addWidget(header_);

    contentArea_ = new QWidget(this);
    contentArea_->setObjectName(QStringLiteral("cardContent"));
    auto* inset = new QVBoxLayout(contentArea_);
    inset->setContentsMargins(16, 16, 16, 16);
    // A null content is allowed and leaves an empty padded area; otherwise the card's content area
    // becomes its parent and deletes it.
    if (content_) {
        content_->setParent(contentArea_);
        inset->addWidget(content_);
    }
    // Without a divider the content area takes the spare height, and this stretch below the
    // content absorbs it, so the content stays at the top. With a divider neither stretches.
    if (!options_.showDivider) inset->addStretch(1);
    column->addWidget(contentArea_, options_.showDivider ? 0 : 1);
    // Created after the content so that it lies above it, and before the flash, whose handler
    // updates it.
    band_ = new CardWaveBand(this, contentArea_);

    if (options_.showDivider) {
        auto* divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("cardDivider"));
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        // Again after a theme switch: the line kept the first theme's border.
        ThemeChange::follow(divider, [divider] {
            QPalette pal = divider->palette();
            pal.setColor(QPalette::Window, AppTheme::current().colors.border);
            divider->setPalette(pal);
        });
        column->addWidget(divider);
    }
    if (options_.highlightNotifier) {
        flash_ = new SectionFlash(options_.title, options_.highlightNotifier, this);
        connect(flash_, &SectionFlash::changed, this, [this] {
            header_->update();
            band_->update();
        });
    }
}

// Looked up at each call, so without a colour of its own the card follows a theme switch at the
// next paint.
QColor HighlightableSettingsCard::accent() const
{
    return options_.accentColor.value_or(AppTheme::current().scheme.primary);
}

// Rests at 0.12; a flash runs from 0.18 to 0.40 with its intensity, for example 0.29 at 0.5.
double HighlightableSettingsCard::stripBackgroundOpacity() const
{
    return flash_ && flash_->isFlashing() ? 0.18 + 0.22 * flash_->intensity() : 0.12;
}

// Rests at 0.4; a flash runs from 0.6 to 1.0, for example 0.8 at intensity 0.5.
double HighlightableSettingsCard::stripBorderOpacity() const
{
    return flash_ && flash_->isFlashing() ? 0.6 + 0.4 * flash_->intensity() : 0.4;
}

}  // namespace orvo

#include "moc_highlightable_settings_card.cpp"
