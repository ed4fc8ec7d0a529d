/*
 * Shows an employment status as a rounded pill. The status takes two paths: one to its words in
 * the program's language, the other to a role name whose colours RoleBadgeWidget supplies, so a
 * change to the customer or vendor colours there changes this pill as well. Both paths ignore
 * case.
 */
#include "app/features/hr/widgets/status_badge_widget.h"

#include "app/features/hr/widgets/role_badge_widget.h"
#include "app/l10n/app_localizations.h"

namespace orvo {

namespace {

// Statuses borrow the role colours: active green, on leave amber, others grey.
QString toneRole(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("active")) return QStringLiteral("customer");
    if (s == QLatin1String("on_leave")) return QStringLiteral("vendor");
    // No role matches the empty name, so RoleBadgeWidget answers with its grey; "terminated" and
    // unknown statuses end here.
    return QString();
}

}  // namespace

QString StatusBadgeWidget::displayText(const QString& status)
{
    const QString s = status.toLower();
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    if (s == QLatin1String("active")) return english ? QStringLiteral("Active") : QStringLiteral("نشط");
    if (s == QLatin1String("on_leave")) return english ? QStringLiteral("On Leave") : QStringLiteral("في إجازة");
    if (s == QLatin1String("terminated")) return english ? QStringLiteral("Terminated") : QStringLiteral("منتهي الخدمة");
    // A status without a wording is shown as it came, in its own case, not as the lowered copy.
    return status;
}

QColor StatusBadgeWidget::textColor(const QString& status) { return RoleBadgeWidget::textColor(toneRole(status)); }

QColor StatusBadgeWidget::backgroundColor(const QString& status)
{
    return RoleBadgeWidget::backgroundColor(toneRole(status));
}

StatusBadgeWidget::StatusBadgeWidget(const QString& status, QWidget* parent) : QLabel(displayText(status), parent)
{
    setObjectName(QStringLiteral("statusBadge"));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:9px;padding:2px 10px;"
                                 "font-size:11px;font-weight:600;}")
                      .arg(textColor(status).name(), backgroundColor(status).name()));
}

}  // namespace orvo

#include "moc_status_badge_widget.cpp"
