// The calendar, its tasks and the scheduled orders.
#pragma once

#include "app/features/calendar/calendar_registration.h"
#include "app/features/core/feature_module.h"

namespace orvo {

class CalendarModule final : public FeatureModule {
public:
    using Needs = CalendarPorts;

    explicit CalendarModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("calendar"); }
    // Calendars, tasks with their contacts, and scheduled orders.
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        return {
            {.key = QStringLiteral("calendars"),
             .optionalReferences = {QStringLiteral("student_groups")},
             .label = QStringLiteral("Calendars: "),
             .announces = true},
            {.key = QStringLiteral("tasks"),
             .references = {QStringLiteral("calendars"), QStringLiteral("contacts")},
             .optionalReferences = {QStringLiteral("students")},
             .label = QStringLiteral("Tasks: "),
             .announces = true},
            {.key = QStringLiteral("order_events"),
             .references = {QStringLiteral("contacts")},
             .label = QStringLiteral("Order Events: "),
             .announces = true},
        };
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::taskDetails};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::calendar, pageKeys::scheduled};
    }
    void registerPages() const override
    {
        registerCalendarPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
