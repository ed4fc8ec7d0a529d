/*
 * Connects the school's routes and main pages to the functions that build them. Registration
 * itself makes no page: each lambda runs later, when its page is asked for, and fetches the
 * database at that moment. The ports are handed on to the pages as their options, so the pages
 * need no direct link to the features behind them.
 */
#include "app/features/nursery/nursery_registration.h"

#include "app/data/app_database.h"
#include "app/features/nursery/pages/attendance_events_page.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerNurseryPages(const NurseryPorts& ports)
{
    StudentsPage::warmUp();
    // The lambdas outlive this call, so they capture copies. Capturing the ports parameter by
    // reference would leave them with a dangling one.
    const auto database = ports.database;
    PageRegistry::registerPage(routes::createEvent, [database](const routes::CreateEventArgs& arguments) -> QWidget* {
        // Asked for here and not at registration, because the user's file need not be open until a
        // page is made.
        AppDatabase& db = database();
        CreateEventOptions options;
        if (arguments.eventId) {
            options.event = AttendanceEventService(db).getEventById(*arguments.eventId);
            // An id that finds no event gives no page. Going on would open the editor without an
            // event, as it does when no eventId was passed.
            if (!options.event) return nullptr;
        }
        return new CreateEventPage(db, std::move(options));
    });
    const auto featureOn = ports.featureOn;
    PageRegistry::registerPage(routes::eventAttendance,
                               [database, featureOn](const routes::EventAttendanceArgs& arguments) {
                                   return EventAttendancePage::routePage(database(), featureOn.function(), arguments);
                               });
    PageRegistry::registerPage(routes::studentAttendance, [database](const routes::StudentAttendanceArgs& arguments) {
        return StudentAttendanceDialog::routePage(database(), arguments);
    });
    const auto contactDetails = ports.contactDetails;
    const auto pickParentContact = ports.pickParentContact;
    PageRegistry::registerPage(routes::studentDetails,
                               [database, contactDetails, pickParentContact](const routes::StudentDetailsArgs& arguments) {
                                   return StudentDetailsPage::routePage(database(), contactDetails, arguments,
                                                                        pickParentContact.function());
                               });
    PageRegistry::registerPage(routes::studentForm, [database](const routes::StudentFormArgs& arguments) {
        return StudentContactForm::routePage(database(), arguments);
    });
    PageRegistry::registerLogicalPage(pageKeys::attendance, LogicalPage{[database, featureOn](HomeController&) -> QWidget* {
        // Starts a background job each time this page is built and does not wait for it. The job
        // gets the function that opens a connection, not the page's database, since it runs on
        // another thread.
        AttendanceEventsPage::markRecentAbsences(&AppDatabase::openForWorker);
        return new AttendanceEventsPage(database(), AttendanceEventsPageOptions{.featureOn = featureOn.function()});
    }});
    // Captures the whole set of ports because this page uses all of them but featureOn.
    PageRegistry::registerLogicalPage(pageKeys::students, LogicalPage{[ports](HomeController&) -> QWidget* {
        StudentsPageOptions options{.chatRoad = ports.chatRoad,
                                    .contactDetails = ports.contactDetails,
                                    .makeDocumentDetails = ports.documentDetails};
        options.isMainUser = ports.isMainUser.function();
        options.users = ports.businessUsers.function();
        options.pickParentContact = ports.pickParentContact.function();
        return new StudentsPage(ports.database(), std::move(options));
    }});
}

}  // namespace orvo
