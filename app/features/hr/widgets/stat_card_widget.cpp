#include "app/features/hr/widgets/stat_card_widget.h"

#include "app/theme/muted_ink.h"
#include "app/l10n/app_localizations.h"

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
    if (subtitle) {
        tone_ = isPositive ? QStringLiteral("up") : QStringLiteral("down");
        text = (isPositive ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + *subtitle;
        colors = isPositive ? QStringLiteral("color:#059669;background:#D1FAE5;")
                            : QStringLiteral("color:#DC2626;background:#FEE2E2;");
    } else if (needsAction) {
        tone_ = QStringLiteral("warning");
        text = AppLocalizations::of().localeName() == QLatin1String("en") ? QStringLiteral("! Action")
                                                                           : QStringLiteral("! إجراء");
        colors = QStringLiteral("color:#B45309;background:#FEF3C7;");
    }
    build(title, value, text, colors);
}

StatCardWidget::StatCardWidget(const QString& title, const QString& value, const QString& subtitle, Trend trend,
                               QWidget* parent)
    : QFrame(parent)
{
    if (trend == Trend::level) {
        tone_ = QStringLiteral("level");
        build(title, value, QStringLiteral("\u2192 ") + subtitle, QStringLiteral("color:#4B5563;background:#F3F4F6;"));
        return;
    }
    const bool up = trend == Trend::up;
    tone_ = up ? QStringLiteral("up") : QStringLiteral("down");
    build(title, value, (up ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + subtitle,
          up ? QStringLiteral("color:#059669;background:#D1FAE5;") : QStringLiteral("color:#DC2626;background:#FEE2E2;"));
}

void StatCardWidget::build(const QString& title, const QString& value, const QString& badge, const QString& colors)
{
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
    if (!badge.isEmpty()) {
        badge_ = new QLabel(badge, this);
        badge_->setObjectName(QStringLiteral("statBadge"));
        badge_->setStyleSheet(colors + QStringLiteral("border-radius:6px;padding:2px 6px;font-size:11px;"));
        row->addWidget(badge_, 0, Qt::AlignBottom);
    }
    row->addStretch(1);
    column->addLayout(row);
}

QString StatCardWidget::value() const { return value_->text(); }

QString StatCardWidget::badgeText() const
{
    if (!badge_) return {};
    return badge_->text().mid(2);
}

}  // namespace orvo

#include "moc_stat_card_widget.cpp"
