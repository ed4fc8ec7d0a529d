// One job of the catalogue ("jobs"): what kind of work exists, with its
// required skills and typical next positions kept as comma-joined text. A
// value; any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct Job {
    std::optional<QString> id;  // none until first saved
    std::optional<qint64> remoteId;
    std::optional<QString> jobCode;
    QString title;
    std::optional<QString> jobFamily;
    std::optional<QString> description;
    std::optional<QStringList> requiredSkills;
    std::optional<QStringList> typicalCareerProgression;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static Job fromData(const db::Job& row);
    [[nodiscard]] db::JobsCompanion toCompanion() const;
    [[nodiscard]] Job copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // " a, ,b," reads as [a, b]; NULL or empty text as no list.
    [[nodiscard]] static std::optional<QStringList> splitList(const std::optional<QString>& text);
    // Joined with bare commas; no list as NULL.
    [[nodiscard]] static std::optional<QString> joinList(const std::optional<QStringList>& list);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all); the two lists
    // are converted by hand.
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.jobCode, b.jobCode);
        f(a.title, b.title);
        f(a.jobFamily, b.jobFamily);
        f(a.description, b.description);
    }
};

}  // namespace orvo
