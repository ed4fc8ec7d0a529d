/*
 * The latest report is kept in progress_, and render() redraws every widget from it. Reports come
 * from the constructor or the progressChanged signal; the owner adds its own say through
 * setShown() and forgetFinishedRun(). The panel is on screen only while the owner wants it and
 * there is a report to draw. build() has to run before the first render(), which uses the widgets
 * without checking them.
 */
#include "app/features/sync_screens/widgets/sync_progress_indicator.h"

#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

// The bar counts in thousandths, so it moves in finer steps than the percentage: 1 of 300 puts it
// at 3 while the label still reads 0%.
constexpr int kBarMaximum = 1000;

QColor directionColor(SyncOperation operation)
{
    const ThemeData& theme = AppTheme::current();
    return operation == SyncOperation::pull ? theme.colors.success : theme.scheme.primary;
}

// A label that keeps its whole text and paints at most `lines` lines of it,
// the last one cut with an ellipsis when the text goes on.
class ElidingLabel : public QLabel {
public:
    ElidingLabel(int lines, QWidget* parent) : QLabel(parent), lines_(lines)
    {
        // The width hint is ignored, so a long text cannot widen the panel; the height is fixed to
        // what sizeHint() works out.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {fontMetrics().averageCharWidth() * 20, fontMetrics().lineSpacing() * heightInLines()};
    }
    // A zero width lets the label shrink freely, where a plain QLabel would ask for room for its
    // text.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // The number of lines depends on the width, so after a resize the layout has to ask for
        // the height again.
        updateGeometry();
    }
    // Replaces QLabel's painting. QTextLayout finds the line breaks; lines before the last allowed
    // one are drawn as broken, and the last one gets all the remaining text, elided. With two
    // lines, a text that fits in one leaves the loop at the invalid second line and gets no
    // ellipsis.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics = fontMetrics();
        const QRect area = contentsRect();
        QTextLayout layout(text(), font());
        layout.beginLayout();
        int y = 0;
        for (int i = 0; i < lines_; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The line has no extent until its width is set, so this must precede textLength()
            // below.
            line.setLineWidth(area.width());
            const bool last = i == lines_ - 1;
            const QString rest = text().mid(line.textStart());
            // elidedText() returns the rest unchanged when it fits.
            const QString shown = last ? metrics.elidedText(rest, Qt::ElideRight, area.width())
                                       : text().mid(line.textStart(), line.textLength());
            painter.drawText(QRect(area.left(), area.top() + y, area.width(), metrics.lineSpacing()),
                             Qt::AlignLeading | Qt::AlignVCenter, shown);
            y += metrics.lineSpacing();
            if (last) break;
        }
        layout.endLayout();
    }

private:
    // Estimates the lines from the width of the text set on a single line. With two lines allowed
    // and 300 px of room, 250 px gives 0 + 1 = 1, 500 px gives 1 + 1 = 2, and 900 px gives 4, cut
    // to 2. Before the label has a width the answer is 1.
    [[nodiscard]] int heightInLines() const
    {
        if (lines_ == 1 || contentsRect().width() <= 0) return 1;
        const int width = fontMetrics().horizontalAdvance(text());
        return std::clamp(width / std::max(1, contentsRect().width()) + 1, 1, lines_);
    }
    int lines_;
};

}  // namespace

// `progressStream` may be null; the panel then keeps showing `initialProgress`. Passing `visible`
// as true without a report still leaves it hidden until one arrives.
SyncProgressIndicator::SyncProgressIndicator(SyncProgressService* progressStream, bool visible,
                                             std::optional<SyncProgress> initialProgress, QWidget* parent)
    : QWidget(parent), isVisible_(visible), progress_(std::move(initialProgress))
{
    setObjectName(QStringLiteral("syncProgressIndicator"));
    build();
    if (progressStream)
        connect(progressStream, &SyncProgressService::progressChanged, this, [this](const SyncProgress& p) {
            progress_ = p;
            render();
        });
    render();
}

// A total below 1 gives 0 and avoids dividing by zero. Halves round up: 199 of 200 is 99.5 and
// reads 100, so a figure of 100 does not prove the run is over; `complete` does.
int SyncProgressIndicator::percentage(int processed, int total)
{
    if (total < 1) return 0;
    return static_cast<int>(std::lround(static_cast<double>(processed) * 100.0 / total));
}

// Records what the owner wants; with no report held, the panel appears only when the next one
// comes.
void SyncProgressIndicator::setShown(bool visible)
{
    if (visible == isVisible_) return;
    isVisible_ = visible;
    render();
}

void SyncProgressIndicator::forgetFinishedRun()
{
    // A report still in progress is kept, since it may be the new run's first one, received before
    // the owner calls this.
    if (!progress_ || !progress_->complete) return;
    progress_.reset();
    render();
}

void SyncProgressIndicator::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    icon_ = new QLabel(this);
    // Matches the 18-pixel pixmap that render() puts here.
    icon_->setFixedSize(18, 18);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("progressHeader"));
    completeMark_ = SyncScreenLook::iconLabel(SyncIcons::checkCircle, AppTheme::current().colors.success, 18, this);
    header->addWidget(icon_);
    // The stretch gives the heading the spare width, which pushes the check mark to the far edge.
    header->addWidget(header_, 1);
    header->addWidget(completeMark_);
    column->addLayout(header);

    bar_ = new QProgressBar(this);
    bar_->setRange(0, kBarMaximum);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    column->addWidget(bar_);

    auto* counts = new QHBoxLayout;
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("progressPercent"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("progressCount"));
    counts->addWidget(percent_);
    counts->addStretch(1);
    counts->addWidget(count_);
    column->addLayout(counts);

    // The row being processed gets one line and the message up to two, so long texts cannot push
    // the panel's height further.
    current_ = new ElidingLabel(1, this);
    current_->setObjectName(QStringLiteral("progressCurrent"));
    QFont italic = current_->font();
    italic.setItalic(true);
    current_->setFont(italic);
    message_ = new ElidingLabel(2, this);
    message_->setObjectName(QStringLiteral("progressMessage"));
    column->addWidget(current_);
    column->addWidget(message_);
}

void SyncProgressIndicator::render()
{
    if (!isVisible_ || !progress_) {
        hide();
        return;
    }
    const SyncProgress& p = *progress_;
    const ThemeData& theme = AppTheme::current();
    const bool pull = p.operation == SyncOperation::pull;
    const QColor color = directionColor(p.operation);
    // The device pixel ratio keeps the icon sharp on scaled screens.
    icon_->setPixmap(MaterialIcons::pixmap(pull ? SyncIcons::download : SyncIcons::upload, color, 18,
                                           devicePixelRatioF()));
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    header_->setText(pull ? texts.pullingFromRemote() : texts.pushingToRemote());
    TextLook::apply(header_, 13, QFont::DemiBold, theme.scheme.onSurface);
    completeMark_->setVisible(p.complete);

    // A count past the total still fills the bar only to its end.
    const double fraction = p.total < 1 ? 0.0 : std::clamp(double(p.processed) / p.total, 0.0, 1.0);
    // For 250 of 400 the fraction 0.625 sets the bar to 625, while the label below rounds 62.5 to
    // 63%.
    bar_->setValue(static_cast<int>(std::lround(fraction * kBarMaximum)));
    // The 4-pixel radius is half the bar's fixed height of 8, which makes its ends round.
    bar_->setStyleSheet(QStringLiteral("QProgressBar{border:none;border-radius:4px;background:%1}"
                                       "QProgressBar::chunk{border-radius:4px;background:%2}")
                            .arg(theme.colors.divider.name(), color.name()));
    percent_->setText(QString::number(percentage(p.processed, p.total)) + QLatin1Char('%'));
    TextLook::apply(percent_, 12, QFont::DemiBold, color);
    count_->setText(texts.progressCount(p.processed, p.total));
    TextLook::apply(count_, 12, QFont::Normal, theme.colors.textSecondary);

    const QString current = p.current.value_or(QString());
    // Tested on the name itself, because the label holds the whole processing() phrase and not the
    // bare name.
    current_->setVisible(!current.isEmpty());
    current_->setText(texts.processing(current));
    // The tool tip carries the full line, which the label may paint cut off.
    current_->setToolTip(plainToolTip(current_->text()));
    message_->setVisible(!p.message.isEmpty());
    message_->setText(p.message);
    // The label's height depends on its text, so the layout is asked again when a message grows
    // from one line to two.
    message_->updateGeometry();
    show();
}

}  // namespace orvo

#include "moc_sync_progress_indicator.cpp"
