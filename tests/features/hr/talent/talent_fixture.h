// A business file with the stored rows the performance and talent screens
// read: employees, goals, review cycles, reviews, feedback and the talent
// tables, each added with only the fields a case looks at.
#pragma once

#include "app/data/tables/people_talent_tables.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <optional>

namespace orvo::test {

// Most helpers fill a row struct and insert it straight into its table, while jobs and positions
// go in by SQL. The services under test are not involved in the setup. Ids come from the caller,
// so a case can link rows by plain names such as "e1".
class TalentFixture : public HrServiceFixture {
public:
    [[nodiscard]] sql::DateTime daysFromNow(double days) const
    {
        // A day is a fixed 86,400,000,000 microseconds, so 0.5 gives 43,200,000,000 and a negative
        // value lies in the past. The cast drops any part of a microsecond.
        return sql::DateTime::fromMicrosSinceEpoch(now.toMicrosSinceEpoch() + qint64(days * 86400e6));
    }

    // The target is 100 and the period 30 days; a case that needs other numbers updates the row
    // afterwards. A deleted goal is still inserted, only with its deletion time set.
    void addGoal(const QString& id, const QString& employeeId, const QString& title, sql::DateTime start,
                 const QString& status = QStringLiteral("active"), bool deleted = false)
    {
        db::Goal g;
        g.id = id;
        g.employeeId = employeeId;
        g.title = title;
        g.status = status;
        g.targetValue = 100;
        g.startDate = start;
        g.endDate = sql::DateTime::fromMicrosSinceEpoch(start.toMicrosSinceEpoch() + 30 * 86400e6);
        g.createdAt = g.updatedAt = now;
        if (deleted) g.deletedAt = now;
        db->goals().insert(g);
    }

    // Every cycle gets the same creation time and an end equal to its start, so two cycles differ
    // in age by their start alone.
    void addCycle(const QString& id, const QString& name, sql::DateTime start)
    {
        db::ReviewCycle c;
        c.id = id;
        c.name = name;
        c.cycleType = QStringLiteral("annual");
        c.startDate = c.reviewPeriodStart = start;
        c.endDate = c.reviewPeriodEnd = start;
        c.status = QStringLiteral("active");
        c.createdAt = c.updatedAt = now;
        db->reviewCycles().insert(c);
    }

    // The employee is also the reviewer, which spares a second employee row. The given time goes
    // to the creation time alone; the update time is now.
    void addReview(const QString& id, const QString& employeeId, const QString& cycleId, sql::DateTime created,
                   std::optional<double> rating = std::nullopt, const QString& status = QStringLiteral("draft"),
                   std::optional<sql::DateTime> reviewDate = std::nullopt)
    {
        db::Review r;
        r.id = id;
        r.employeeId = employeeId;
        r.reviewCycleId = cycleId;
        r.reviewerId = employeeId;
        r.reviewType = QStringLiteral("annual");
        r.status = status;
        r.reviewDate = reviewDate;
        r.overallRating = rating;
        r.createdAt = created;
        r.updatedAt = now;
        db->reviews().insert(r);
    }

    // Type and category are the same in every row, so a search for "praise" or "teamwork" matches
    // all of them, whatever their content.
    void addFeedback(const QString& id, const QString& employeeId, const QString& giverId, const QString& content,
                     sql::DateTime created, bool isPublic = true, bool anonymous = false)
    {
        db::FeedbackData f;
        f.id = id;
        f.employeeId = employeeId;
        f.giverId = giverId;
        f.feedbackType = QStringLiteral("praise");
        f.category = QStringLiteral("teamwork");
        f.content = content;
        f.isPublic = isPublic;
        f.isAnonymous = anonymous;
        f.createdAt = created;
        f.updatedAt = now;
        db->feedback().insert(f);
    }

    // An empty potential stands for an employee not assessed yet, which is not the same as a
    // potential of 0.
    void addProfile(const QString& id, const QString& employeeId, std::optional<double> potential,
                    std::optional<QString> summary = std::nullopt, std::optional<double> performance = std::nullopt)
    {
        db::TalentProfile p;
        p.id = id;
        p.employeeId = employeeId;
        p.summary = summary;
        p.overallPotential = potential;
        p.performanceRating = performance;
        p.createdAt = p.updatedAt = now;
        db->talentProfiles().insert(p);
    }

    void addSkill(const QString& id, const QString& name, std::optional<QString> category,
                  std::optional<QString> description = std::nullopt)
    {
        db::Skill s;
        s.id = id;
        s.name = name;
        s.category = category;
        s.description = description;
        s.createdAt = s.updatedAt = now;
        db->skills().insert(s);
    }

    void addJob(const QString& id, const QString& title)
    {
        db->connection().execute("INSERT INTO jobs (id, title, updated_at) VALUES (?, ?, ?)", {id, title, now});
    }

    // Without a job or a code the column is bound as an empty value.
    void addPosition(const QString& id, std::optional<QString> jobId, std::optional<QString> code = std::nullopt)
    {
        // The values are bound by place: id and time come first here because the statement names
        // those columns first. A new column must go in at the same place in both.
        sql::Args args{id, now};
        args.push_back(jobId ? sql::SqlValue(*jobId) : sql::SqlValue());
        args.push_back(code ? sql::SqlValue(*code) : sql::SqlValue());
        db->connection().execute(
            "INSERT INTO positions (id, updated_at, job_id, position_code) VALUES (?, ?, ?, ?)", args);
    }
};

}  // namespace orvo::test
