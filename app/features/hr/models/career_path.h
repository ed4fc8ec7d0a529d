// One possible move between two jobs of the catalogue ("career_paths"): its
// kind and what it takes. Names no employee. A value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"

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

    [[nodiscard]] static CareerPath fromData(const db::CareerPath& row);
    [[nodiscard]] db::CareerPathsCompanion toCompanion() const;
    [[nodiscard]] CareerPath copyWith(const QString& newId) const;

    // The dialog's label of a path type; the stored text for an unknown one.
    [[nodiscard]] static QString typeLabel(const QString& pathType);
    // The card's chip: the stored text, "_" as a blank, in capitals.
    [[nodiscard]] static QString typeChip(const QString& pathType);
};

}  // namespace orvo
