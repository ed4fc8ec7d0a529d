#include "app/features/hr/models/recruiting_records.h"

#include <QHash>

namespace orvo {

namespace {

QString labelOf(const QHash<QString, QString>& labels, const QString& text)
{
    return labels.value(text, text);
}

}  // namespace

QString JobRequisition::statusLabel(const QString& status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("draft"), QStringLiteral("Draft")},
                                                {QStringLiteral("pending_approval"), QStringLiteral("Pending Approval")},
                                                {QStringLiteral("approved"), QStringLiteral("Approved")},
                                                {QStringLiteral("open"), QStringLiteral("Open")},
                                                {QStringLiteral("filled"), QStringLiteral("Filled")},
                                                {QStringLiteral("cancelled"), QStringLiteral("Cancelled")}};
    return labelOf(labels, status);
}

QString Application::stageLabel(const QString& stage)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("applied"), QStringLiteral("Applied")},     {QStringLiteral("screening"), QStringLiteral("Screening")},
        {QStringLiteral("interview"), QStringLiteral("Interview")}, {QStringLiteral("offer"), QStringLiteral("Offer")},
        {QStringLiteral("hired"), QStringLiteral("Hired")},         {QStringLiteral("rejected"), QStringLiteral("Rejected")}};
    return labelOf(labels, stage);
}

QString Interview::statusLabel(const QString& status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("completed"), QStringLiteral("Completed")},
                                                {QStringLiteral("cancelled"), QStringLiteral("Cancelled")},
                                                {QStringLiteral("no_show"), QStringLiteral("No Show")}};
    return labels.value(status, QStringLiteral("Scheduled"));
}

QString Interview::typeLabel(const QString& type)
{
    static const QHash<QString, QString> labels{{QStringLiteral("phone"), QStringLiteral("Phone")},
                                                {QStringLiteral("video"), QStringLiteral("Video")},
                                                {QStringLiteral("onsite"), QStringLiteral("On-site")},
                                                {QStringLiteral("panel"), QStringLiteral("Panel")}};
    return labelOf(labels, type);
}

bool Offer::isExpired(const sql::DateTime& now) const
{
    return expiresAt && expiresAt->toQDateTime().date() < now.toQDateTime().date();
}

QString Offer::statusLabel(const QString& status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("extended"), QStringLiteral("Extended")},
                                                {QStringLiteral("accepted"), QStringLiteral("Accepted")},
                                                {QStringLiteral("declined"), QStringLiteral("Declined")},
                                                {QStringLiteral("withdrawn"), QStringLiteral("Withdrawn")}};
    return labels.value(status, QStringLiteral("Pending"));
}

QString Offer::employmentTypeLabel(const QString& type)
{
    static const QHash<QString, QString> labels{{QStringLiteral("full_time"), QStringLiteral("Full-time")},
                                                {QStringLiteral("part_time"), QStringLiteral("Part-time")},
                                                {QStringLiteral("contract"), QStringLiteral("Contract")}};
    return labelOf(labels, type);
}

}  // namespace orvo
