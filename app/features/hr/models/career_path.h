// One possible move between two jobs of the catalogue ("career_paths"): its
// kind and what it takes. Names no employee. A value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct CareerPath {
    static inline const QStringList pathTypes = {QStringLiteral("promotion"), QStringLiteral("lateral"),
                                                 QStringLiteral("demotion"), QStringLiteral("cross_functional")};

    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString fromJobId;
    QString toJobId;
    QString pathType = QStringLiteral("promotion");
    std::optional<QString> requirements;
    std::optional<QString> typicalTimeframe;
    std::optional<QString> description;
    sql::DateTime createdAt;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static CareerPath fromData(const db::CareerPath& row) { return hr_fields::fromRow<CareerPath>(row); }
    [[nodiscard]] db::CareerPathsCompanion toCompanion() const
    {
        return hr_fields::toCompanion<db::CareerPathsCompanion>(*this);
    }
    [[nodiscard]] CareerPath copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // The dialog's label of a path type; the stored text for an unknown one.
    [[nodiscard]] static QString typeLabel(const QString& pathType);
    // The card's chip: the stored text, "_" as a blank, in capitals.
    [[nodiscard]] static QString typeChip(const QString& pathType);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.fromJobId, b.fromJobId);
        f(a.toJobId, b.toJobId);
        f(a.pathType, b.pathType);
        f(a.requirements, b.requirements);
        f(a.typicalTimeframe, b.typicalTimeframe);
        f(a.description, b.description);
    }
};

}  // namespace orvo
