// A business file with positions, employees and the recruiting rows a case
// needs, a fixed clock, and a switchable signed-in e-mail.
#pragma once

#include "app/data/tables/people_core_tables.h"
#include "app/data/tables/people_recruiting_tables.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <optional>

namespace orvo::test {

// Helpers write their rows with plain SQL, past the services and their checks, so a case can start
// from any state. Ids are fixed: addRequisition ties its row to p1 and e1, and addApplication ties
// its row to r1. seed() therefore comes first, and other rows build on it.
class RecruitingFixture : public HrServiceFixture {
public:
    [[nodiscard]] HrServiceContext signedInContext()
    {
        HrServiceContext c = context();
        // Reads the member when it is called, not when the context is built, so a case can sign
        // someone in after its page is open. The lambda holds `this`, so the context must not
        // outlive the fixture.
        c.signedInEmail = [this] { return signedInEmail; };
        return c;
    }
    void addPosition(const QString& id, const QString& code)
    {
        db->connection().execute("INSERT INTO positions (id, updated_at, position_code) VALUES (?, ?, ?)",
                                 {id, now, code});
    }
    void setEmail(const QString& employeeId, const QString& email)
    {
        db->connection().execute("UPDATE employees SET email = ? WHERE id = ?", {email, employeeId});
    }
    void addRequisition(const QString& id, const QString& status = QStringLiteral("open"))
    {
        db->connection().execute("INSERT INTO job_requisitions (id, position_id, hiring_manager_id, status, "
                                 "created_at, updated_at) VALUES (?, 'p1', 'e1', ?, ?, ?)",
                                 {id, status, now, now});
    }
    void addApplication(const QString& id, const QString& stage = QStringLiteral("screening"),
                        const QString& candidate = QStringLiteral("e2"))
    {
        db->connection().execute("INSERT INTO applications (id, requisition_id, candidate_id, stage, notes, "
                                 "created_at, updated_at) VALUES (?, 'r1', ?, ?, 'keep me', ?, ?)",
                                 {id, candidate, stage, now, now});
    }
    [[nodiscard]] QString text(const std::string& sql, const sql::Args& args = {})
    {
        // A query without a row and a NULL value both read "<null>". Text comes back as it is and
        // other types by their debug form, so a count of one compares equal to "1".
        const auto v = db->connection().queryValue(sql, args);
        if (!v || v->isNull()) return QStringLiteral("<null>");
        if (v->type() == sql::SqlValue::Type::text) return v->text();
        return v->toDebugString();
    }
    // Employees e1 (manager), e2 (candidate), position p1, requisition r1.
    void seed()
    {
        // The order follows the references: the requisition names p1 and e1, so both are there
        // before it.
        addEmployee("e1", "Manager");
        addEmployee("e2", "Candidate");
        addPosition("p1", "DEV-1");
        addRequisition("r1");
    }

    std::optional<QString> signedInEmail;
};

}  // namespace orvo::test
