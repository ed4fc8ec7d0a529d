// The school: students, their forms, attendance and events; switched by
// "nursery".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/nursery/nursery_feature.h"
#include "app/features/nursery/nursery_registration.h"

namespace orvo {

// Describes the school module to the rest of the program: its synced tables, its switch, and the
// routes and page keys it answers for. The ports given at construction are kept for the module's
// lifetime and passed on when the switch is made and when the pages are registered. The lists are
// built afresh on each call.
class NurseryModule final : public FeatureModule {
public:
    using Needs = NurseryPorts;

    explicit NurseryModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("nursery"); }
    // Within this list a table comes after the ones it refers to: student_groups before students,
    // students before student_notes and attendance. Keep that order when adding one.
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        // One name serves all the entries, the same one NurseryFeature takes as its id.
        const QString on = switches::nursery.name();
        return {
            {.key = QStringLiteral("student_groups"), .feature = on, .label = QStringLiteral("Student Groups: ")},
            // A pupil's parent is a contact.
            {.key = QStringLiteral("students"),
             .references = {QStringLiteral("contacts"), QStringLiteral("student_groups")},
             .feature = on,
             .label = QStringLiteral("Students: "),
             .announces = true},
            {.key = QStringLiteral("student_notes"),
             .references = {QStringLiteral("students")},
             .feature = on,
             .label = QStringLiteral("Student Notes: ")},
            {.key = QStringLiteral("attendance"),
             .references = {QStringLiteral("students")},
             .feature = on,
             .label = QStringLiteral("Attendance: ")},
            // An event's subjects name pupils, groups, contacts and subscriptions.
            {.key = QStringLiteral("attendance_events"),
             .references = {QStringLiteral("contacts"), QStringLiteral("groups"), QStringLiteral("students"),
                            QStringLiteral("student_groups")},
             .optionalReferences = {QStringLiteral("subscriptions")},
             .feature = on,
             .label = QStringLiteral("Attendance Events: ")},
            // The school's records published to the parents' app.
            {.key = QStringLiteral("supabase_nursery"),
             .references = {QStringLiteral("students"), QStringLiteral("student_notes"), QStringLiteral("student_groups"),
                            QStringLiteral("attendance_events")},
             .optionalReferences = {QStringLiteral("calendars"), QStringLiteral("tasks")},
             .feature = on,
             .label = QStringLiteral("Supabase Nursery: ")},
        };
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        // Hands over the function that gives the database, without calling it here.
        switches.push_back(std::make_unique<NurseryFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        // These are the routes registerNurseryPages gives a builder to. A route added in one place
        // has to be added in the other.
        return {routes::studentDetails, routes::studentForm, routes::studentAttendance, routes::eventAttendance, routes::createEvent};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        // Likewise paired with the two logical pages registered there.
        return {pageKeys::students, pageKeys::attendance};
    }
    void registerPages() const override
    {
        registerNurseryPages(needs_);
    }

private:
    // Read by const methods, which pass on copies or a const reference, so the ports stay as they
    // were given.
    Needs needs_;
};

}  // namespace orvo
