/*
 * Builds one dashboard card: a title above a large figure, with a badge beside the figure when
 * there is something to say. Both constructors settle the badge's text, its tone name and its base
 * colour, then hand over to build(), which creates the labels and runs once per card, since it
 * sets the layout. The readers take the figure and the badge back from those labels, so they give
 * what is shown.
 */
#include "app/features/hr/widgets/stat_card_widget.h"

#include "app/theme/muted_ink.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/theme_change.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

StatCardWidget::StatCardWidget(const QString& title, const QString& value, const std::optional<QString>& subtitle,
                               bool isPositive, bool needsAction, QWidget* parent)
    : QFrame(parent)
{
    QString text;
    QString colors;
    // A subtitle wins over needsAction: with both, only the trend shows. With neither, text and
    // tone_ stay empty and build() makes no badge.
    if (subtitle) {
        tone_ = isPositive ? QStringLiteral("up") : QStringLiteral("down");
        text = (isPositive ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + *subtitle;
        colors = isPositive ? QStringLiteral("#059669") : QStringLiteral("#DC2626");
    } else if (needsAction) {
        tone_ = QStringLiteral("warning");
        text = AppLocalizations::of().localeName() == QLatin1String("en") ? QStringLiteral("! Action")
                                                                           : QStringLiteral("! إجراء");
        colors = QStringLiteral("#B45309");
    }
    build(title, value, text, colors);
}

StatCardWidget::StatCardWidget(const QString& title, const QString& value, const QString& subtitle, Trend trend,
                               QWidget* parent)
    : QFrame(parent)
{
    if (trend == Trend::level) {
        tone_ = QStringLiteral("level");
        build(title, value, QStringLiteral("\u2192 ") + subtitle, QStringLiteral("#4B5563"));
        return;
    }
    const bool up = trend == Trend::up;
    tone_ = up ? QStringLiteral("up") : QStringLiteral("down");
    build(title, value, (up ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + subtitle,
          up ? QStringLiteral("#059669") : QStringLiteral("#DC2626"));
}

void StatCardWidget::build(const QString& title, const QString& value, const QString& badge, const QString& tone)
{
    // The sheet's #statCard selector goes by this name, which keeps the border off the labels
    // inside; a bare QFrame rule would reach them too, as QLabel is a QFrame.
    setObjectName(QStringLiteral("statCard"));
    setStyleSheet(QStringLiteral("#statCard{border:1px solid palette(mid);border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("statTitle"));
    titleLabel->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);font-size:12px;")));
    // Above the figure on either side: an English title would otherwise keep to
    // the left of an Arabic card while its figure sits at the right.
    titleLabel->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                             Qt::AlignVCenter);
    column->addWidget(titleLabel);
    auto* row = new QHBoxLayout;
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("statValue"));
    value_->setStyleSheet(QStringLiteral("font-size:26px;font-weight:600;"));
    row->addWidget(value_, 0, Qt::AlignBottom);
    // Judged with the arrow already in the text: a subtitle that is present but empty still gives
    // "↗ " and so a badge.
    if (!badge.isEmpty()) {
        badge_ = new QLabel(badge, this);
        badge_->setObjectName(QStringLiteral("statBadge"));
        // The tone on a light tint of itself over the card, its words in the shade that reads there,
        // in each theme: fixed pastel pills stood out white on the dark page.
        ThemeChange::follow(badge_, [badge = badge_, tone = QColor(tone)] {
            // The theme is read inside the callback, so a later run sees the new one. The ground
            // is mixed first because the readable shade is chosen against it: 0.22 of the tone on
            // a dark theme, 0.14 on a light one.
            QColor tint = tone;
            tint.setAlphaF(AppTheme::current().isDark() ? 0.22 : 0.14);
            const QColor ground = toneOver(tint, AppTheme::current().pageBackground);
            badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 6px;font-size:11px;")
                                     .arg(ThemeStyleSheet::color(readableTone(tone, ground)), ThemeStyleSheet::color(ground)));
        });
        row->addWidget(badge_, 0, Qt::AlignBottom);
    }
    row->addStretch(1);
    column->addLayout(row);
}

// value_ needs no check: both constructors go through build(), the early return for a level trend
// included.
QString StatCardWidget::value() const { return value_->text(); }

QString StatCardWidget::badgeText() const
{
    if (!badge_) return {};
    // Drops the mark and the space after it, two characters in each badge text: "! Action" gives
    // "Action", "↗ 5%" gives "5%". A new mark must keep that width.
    return badge_->text().mid(2);
}

}  // namespace orvo

#include "moc_stat_card_widget.cpp"
