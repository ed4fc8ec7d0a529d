#include "app/features/reports/widgets/report_ui.h"

#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

ShareBar::ShareBar(double fraction, QColor color, int height, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), color_(std::move(color))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ShareBar::filledWidth() const
{
    const double w = fixedFill_ >= 0 ? fixedFill_ : width() * fraction_;
    return static_cast<int>(std::clamp(w, 0.0, static_cast<double>(width())));
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = height() / 2.0;
    p.setBrush(AppTheme::current().colors.divider);
    p.drawRoundedRect(rect(), r, r);
    const int fill = filledWidth();
    if (fill <= 0) return;
    QRect bar(0, 0, fill, height());
    if (layoutDirection() == Qt::RightToLeft) bar.moveRight(width() - 1);
    p.setBrush(color_);
    p.drawRoundedRect(bar, r, r);
}

QString ReportUi::rgba(const QColor& c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* ReportUi::text(const QString& text, int pixelSize, int weight, QColor color)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(f);
    if (color.isValid()) label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QLabel* ReportUi::elided(const QString& value, int pixelSize, int weight, QColor color)
{
    QLabel* label = text(value, pixelSize, weight, color);
    label->setMinimumWidth(20);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(value);
    return label;
}

QLabel* ReportUi::icon(char16_t codePoint, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(MaterialIcons::pixmap(codePoint, color, size));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QWidget* ReportUi::card(QLayout* content, const QColor& tint, int alphaBackground, const QString& objectName)
{
    auto* frame = new QFrame;
    frame->setObjectName(objectName.isEmpty() ? QStringLiteral("reportCard") : objectName);
    const QColor base = AppTheme::current().cardColor;
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(frame->objectName(),
                                  alphaBackground > 0 ? rgba(tint, alphaBackground) : base.name(),
                                  rgba(tint, 70)));
    frame->setLayout(content);
    return frame;
}

QWidget* ReportUi::pill(QLayout* content, const QColor& tint)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("reportPill"));
    frame->setStyleSheet(QStringLiteral("QFrame#reportPill { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(rgba(tint, 28), rgba(tint, 60)));
    content->setContentsMargins(10, 4, 10, 4);
    frame->setLayout(content);
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return frame;
}

QWidget* ReportUi::textPill(const QString& value, const QColor& color)
{
    auto* row = new QHBoxLayout;
    row->addWidget(text(value, 12, 600, color));
    return pill(row, color);
}

QWidget* ReportUi::sectionTitle(const QString& title, const QColor& color, char16_t iconPoint)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon(iconPoint, color, 18));
    row->addWidget(text(title, 15, 700, color));
    return pill(row, color);
}

QWidget* ReportUi::spinner(int size, const QColor& color)
{
    auto* s = new BusySpinner(size);
    s->setColor(color.isValid() ? color : AppTheme::current().colors.infoLight);
    return s;
}

QWidget* ReportUi::loadingIndicator(const QString& message)
{
    const QColor blue = AppTheme::current().colors.infoLight;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(spinner(16, blue));
    row->addWidget(text(message, 13, 500, blue));
    return pill(row, blue);
}

QWidget* ReportUi::skeleton(int width, int height)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reportSkeleton"));
    box->setStyleSheet(QStringLiteral("QFrame#reportSkeleton { background: %1; border-radius: 6px; }")
                           .arg(AppTheme::current().colors.divider.name()));
    if (width > 0) box->setFixedWidth(width);
    box->setFixedHeight(height);
    return box;
}

QWidget* ReportUi::skeletonCard(int height)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(skeleton(36, 36));
    auto* bars = new QVBoxLayout;
    bars->addWidget(skeleton(160, 12));
    bars->addWidget(skeleton(100, 10));
    row->addLayout(bars, 1);
    row->addWidget(skeleton(60, 12));
    QWidget* c = card(row, AppTheme::current().colors.border, 0, QStringLiteral("reportSkeletonCard"));
    c->setMinimumHeight(height);
    return c;
}

}  // namespace orvo
