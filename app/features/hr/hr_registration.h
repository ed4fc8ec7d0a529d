// Registers the people-management screen with the main window at start-up:
// the shell under the logical key "hr"; and, at each sign-in, the notices
// that tell the signed-in employee of decisions on her leave.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/utils/required.h"

#include <QString>

namespace orvo {

class AppDatabase;

// What the people pages need from the rest of the program.
struct HrPorts {
    // The signed-in user's file, which keeps the module's switch.
    Required<AppDatabase&()> database;
    // The people context of whoever is signed in when it is asked: the
    // session's file, the user's sign-in e-mail and whether she is the
    // business's main user. Throws NoOpenDatabaseError while nobody is.
    Required<HrServiceContext()> context;
    // A notice to the signed-in user on this device (key, title, body). UI thread.
    Required<void(const QString&, const QString&, const QString&)> notify;
    // A person's contact screens: her details and the form for a new one.
    HrContactScreens contacts;
};

void registerHrPages(const HrPorts& ports);

}  // namespace orvo
