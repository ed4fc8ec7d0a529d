#include "app/services/sync/sync_service_registry.h"

namespace orvo {

const QStringList& SyncServiceRegistry::peopleManagementOrder()
{
    static const QStringList order = [] {
        QStringList tables;
        for (const char* table :
             {"jobs", "organizational_units", "positions", "career_paths", "employees", "employee_managers",
              "employee_salary_history", "employee_job_history", "hr_events", "leave_types", "leave_requests", "leave_balances",
              "accrual_rules", "holidays", "timesheets", "time_entries", "job_requisitions", "applications",
              "interviews", "offers", "onboarding_checklists", "onboarding_tasks", "onboarding_documents",
              "payroll_exports", "payslips", "benefits_eligibility", "review_cycles", "goals", "reviews",
              "review_ratings", "feedback", "calibration_sessions", "skills", "employee_skills", "talent_profiles",
              "succession_plans", "talent_pools"})
            tables << QStringLiteral("hr.") + QString::fromLatin1(table);
        return tables;
    }();
    return order;
}

void SyncServiceRegistry::add(const QString& key, std::unique_ptr<SyncStep> service)
{
    services_[key] = std::move(service);
}

SyncStep* SyncServiceRegistry::service(const QString& key) const
{
    const auto found = services_.find(key);
    return found == services_.end() ? nullptr : found->second.get();
}

}  // namespace orvo
