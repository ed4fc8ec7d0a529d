/*
 * Builds a page whose centre shows progress and whose corner chip shows the connection, all driven
 * by events. The service's progress signal stores a record, a timer advances the dots, and both go
 * through refresh() to the labels and the bar. The pulse animation writes pulse_ and repaints the
 * bar directly, so the bar is fed from two sides with the same pair of values, progress_ and
 * pulse_. A second timer polls the connection and touches the chip when the answer changes. The
 * chip lies outside the layout and has to be placed by hand after each change of size.
 */
#include "app/widgets/initialization_progress_indicator.h"

#include "app/l10n/app_localizations.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/app_icon.h"
#include "app/widgets/text_look.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvo {

namespace {

// The view lives only through the start check, before any language change.
QString progressWords(const QWidget* view, const char* english, const char* arabic)
{
    // The name must be exactly "ar" for Arabic; any other locale gets English.
    const bool ar = AppLocalizations::of(view).localeName() == QLatin1String("ar");
    return QString::fromUtf8(ar ? arabic : english);
}

}  // namespace

// The 300 x 8 bar: track, then the filled share in the primary colour at the
// pulse's opacity.
class InitializationProgressIndicator::ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent) : QWidget(parent) { setFixedSize(300, 8); }

    void setState(double percentage, double opacity)
    {
        percentage_ = percentage;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeData& theme = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(track, theme.components.progress.track);
        // At 50 percent the fill is 150 of the 300 pixels. At zero there is nothing to fill and
        // the track stands alone.
        const double filled = percentage_ / 100.0 * width();
        if (filled <= 0) return;
        QRectF part(0, 0, filled, height());
        // Right-to-left views fill from the right: at 25 percent the 75 pixel part covers 225 to
        // 300.
        if (layoutDirection() == Qt::RightToLeft) part.moveRight(width());
        QPainterPath fill;
        fill.addRoundedRect(part, 4, 4);
        // Set after the track is drawn, so the pulse fades the fill and leaves the track steady.
        p.setOpacity(opacity_);
        p.fillPath(fill, theme.scheme.primary);
    }

private:
    double percentage_ = 0;
    double opacity_ = 1;
};

// The bottom-right chip: a dot and "Connected" or "Offline".
class InitializationProgressIndicator::ConnectionChip : public QWidget {
public:
    explicit ConnectionChip(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        // An empty widget that reserves the dot's place in the row. The dot itself is drawn by the
        // chip's paintEvent() at this widget's geometry.
        dot_ = new QWidget(this);
        dot_->setFixedSize(8, 8);
        dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("connectionChipText"));
        row->addWidget(dot_);
        row->addWidget(text_);
    }

    // Sets color_, which painting needs, so it has to run once before the chip is first shown. The
    // words differ in length and the chip resizes itself, so a caller that keeps it in a corner
    // must place it again.
    void setConnected(bool connected)
    {
        const AppColors& colors = appColors();
        color_ = connected ? colors.success : colors.error;
        text_->setText(connected ? progressWords(this, "Connected", "متصل") : progressWords(this, "Offline", "غير متصل"));
        // The dot keeps the status colour; the word takes a shade of it that
        // reads on the chip (a little past 4.5:1: small thin letters are drawn softened).
        TextLook::apply(text_, 12, QFont::Normal,
                        readableTone(color_, AppTheme::current().scheme.surfaceContainerHighest(), 5.0));
        adjustSize();
        update();
    }

    [[nodiscard]] QString text() const { return text_->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(box, AppTheme::current().scheme.surfaceContainerHighest());
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(dot_->geometry()));
    }

private:
    QColor color_;
    QWidget* dot_ = nullptr;
    QLabel* text_ = nullptr;
};

InitializationProgressIndicator::InitializationProgressIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("initializationProgressIndicator"));
    setProperty("role", QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    buildCentre();

    chip_ = new ConnectionChip(this);
    // Called directly because onConnectivityTick() acts on changes alone: while the connection
    // matches the initial connected_, it would leave the chip without text and colour.
    chip_->setConnected(connected_);

    connect(&InitializationProgressService::instance(), &InitializationProgressService::progress, this,
            &InitializationProgressIndicator::onProgress);
    auto* dotsTimer = new QTimer(this);
    connect(dotsTimer, &QTimer::timeout, this, &InitializationProgressIndicator::onDotsTick);
    // Four dot states at half a second each make a cycle of two seconds.
    dotsTimer->start(500);
    auto* connectivityTimer = new QTimer(this);
    connect(connectivityTimer, &QTimer::timeout, this, &InitializationProgressIndicator::onConnectivityTick);
    connectivityTimer->start(1000);
    // The pulse writes to bar_, so buildCentre() must have run by now.
    startPulse();
    refresh();
}

void InitializationProgressIndicator::buildCentre()
{
    const ThemeData& theme = AppTheme::current();
    // Equal stretches at the top and bottom of this column keep the group centred vertically at
    // any page height.
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(0);
    column->addStretch(1);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(120, devicePixelRatioF()));
    icon->setFixedSize(120, 120);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(32);

    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("progressHeadline"));
    // The font is set before the width is measured below; measured earlier, the minimum would
    // belong to another font.
    TextLook::apply(headline_, 16, QFont::Medium, theme.text.bodyLarge.color);
    // Wide enough for three dots, so the text does not shift while they animate.
    headline_->setMinimumWidth(headline_->fontMetrics().horizontalAdvance(headlineText() + QStringLiteral("...")) + 24);
    headline_->setAlignment(Qt::AlignCenter);
    column->addWidget(headline_, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    bar_ = new ProgressBar(this);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    percentage_ = new QLabel(this);
    percentage_->setObjectName(QStringLiteral("progressPercentage"));
    TextLook::apply(percentage_, 14, QFont::Medium, theme.text.bodyMedium.color);
    percentage_->setAlignment(Qt::AlignCenter);
    // "100%" is the longest text expected here, so the label keeps its width as the digits grow.
    percentage_->setMinimumWidth(percentage_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 16);
    column->addWidget(percentage_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void InitializationProgressIndicator::startPulse()
{
    // Forwards then backwards without end, on the toolkit's ease-in-out curve.
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    // A spline easing curve has to end at (1, 1), and this single segment does. The two control
    // points give a slow start and a slow end.
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    auto* group = new QSequentialAnimationGroup(this);
    // The second step starts at the value where the first ends, so the opacity has no jump inside
    // a round or between rounds. One round takes 3 seconds.
    for (const auto& [from, to] : {std::pair{0.6, 1.0}, std::pair{1.0, 0.6}}) {
        auto* step = new QVariantAnimation(group);
        step->setDuration(1500);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setEasingCurve(easeInOut);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            pulse_ = value.toDouble();
            // The percentage is read afresh on each step, so new progress shows without restarting
            // the pulse.
            bar_->setState(progress_.percentage(), pulse_);
        });
        group->addAnimation(step);
    }
    group->setLoopCount(-1);
    group->start();
}

QString InitializationProgressIndicator::headlineText() const
{
    return progressWords(this, "Checking authentication", "جارٍ التحقق من تسجيل الدخول");
}

QString InitializationProgressIndicator::headline() const
{
    // dots_ stays within 0 to 3, so the text ends in at most three dots, the width reserved in
    // buildCentre().
    return headlineText() + QString(dots_, QLatin1Char('.'));
}

QString InitializationProgressIndicator::percentageText() const
{
    // Rounded to whole percents: 66.67 becomes "67%".
    return QString::number(progress_.percentage(), 'f', 0) + QLatin1Char('%');
}

QString InitializationProgressIndicator::chipText() const
{
    return chip_->text();
}

void InitializationProgressIndicator::onProgress(const InitializationProgress& record)
{
    progress_ = record;
    refresh();
}

void InitializationProgressIndicator::onDotsTick()
{
    // Runs 0, 1, 2, 3 and back to 0.
    dots_ = (dots_ + 1) % 4;
    refresh();
}

void InitializationProgressIndicator::onConnectivityTick()
{
    const bool connected = ConnectivityService::instance().isPostgresConnected();
    // Most ticks find no change and stop here, which spares the chip a restyle every second.
    if (connected == connected_) return;
    connected_ = connected;
    chip_->setConnected(connected_);
    // The new word changes the chip's width, and without this its right edge would leave the
    // corner.
    placeChip();
}

void InitializationProgressIndicator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChip();
}

void InitializationProgressIndicator::placeChip()
{
    // The size must be settled before the position is worked out from it. In an 800 x 600 page a
    // 120 x 34 chip goes to (664, 550). The corner is the right one in right-to-left views too.
    chip_->adjustSize();
    chip_->move(width() - chip_->width() - 16, height() - chip_->height() - 16);
}

void InitializationProgressIndicator::refresh()
{
    headline_->setText(headline());
    percentage_->setText(percentageText());
    bar_->setState(progress_.percentage(), pulse_);
}

}  // namespace orvo

#include "moc_initialization_progress_indicator.cpp"
