/*
 * Turns a role word into a small coloured label. One private table picks a text and background
 * pair from the role, the public colour functions each hand out one half of it, and the
 * constructor builds its style sheet through them, so a painter calling those functions gets the
 * widget's own colours. The word shown is chosen separately, by the program's language.
 */
#include "app/features/hr/widgets/role_badge_widget.h"

#include "app/l10n/app_localizations.h"

#include <QHash>

namespace orvo {

namespace {

struct RoleTones {
    QColor text;
    QColor background;
};

RoleTones tonesOf(const QString& role)
{
    // Case is dropped before matching, so "Vendor" and "vendor" both give #F59E0B on #FEF3C7; a
    // role outside the four falls through to grey.
    const QString r = role.toLower();
    if (r == QLatin1String("employee")) return {QColor(0x8B5CF6), QColor(0xEDE9FE)};
    if (r == QLatin1String("student")) return {QColor(0x3B82F6), QColor(0xDBEAFE)};
    if (r == QLatin1String("customer")) return {QColor(0x10B981), QColor(0xD1FAE5)};
    if (r == QLatin1String("vendor")) return {QColor(0xF59E0B), QColor(0xFEF3C7)};
    return {QColor(0x6B7280), QColor(0xE5E7EB)};
}

}  // namespace

QColor RoleBadgeWidget::textColor(const QString& role) { return tonesOf(role).text; }
QColor RoleBadgeWidget::backgroundColor(const QString& role) { return tonesOf(role).background; }

QString RoleBadgeWidget::shownText(const QString& role)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return role.toUpper();
    static const QHash<QString, QString> roles{{QStringLiteral("Customer"), QStringLiteral("عميل")},
                                               {QStringLiteral("Vendor"), QStringLiteral("مورد")},
                                               {QStringLiteral("Student"), QStringLiteral("طالب")},
                                               {QStringLiteral("Employee"), QStringLiteral("موظف")}};
    // Looked up as written, capital first; a role the table lacks is shown unchanged.
    return roles.value(role, role);
}

RoleBadgeWidget::RoleBadgeWidget(const QString& role, QWidget* parent) : QLabel(shownText(role), parent)
{
    setObjectName(QStringLiteral("roleBadge"));
    setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:4px;padding:1px 6px;"
                                 "font-size:10px;font-weight:600;}")
                      .arg(textColor(role).name(), backgroundColor(role).name()));
}

}  // namespace orvo

#include "moc_role_badge_widget.cpp"
