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
#include "app/services/remote/postgres_service.h"

namespace orvo {

void registerNurseryPages(const NurseryPorts& ports)
{
    StudentsPage::warmUp();
    PageRegistry::registerPage(routes::createEvent, [](const QVariantMap& arguments) -> QWidget* {
        AppDatabase& db = AppDatabase::getInstance();
        CreateEventOptions options;
        if (arguments.contains(QStringLiteral("eventId"))) {
            options.event = AttendanceEventService(db).getEventById(arguments.value(QStringLiteral("eventId")).toLongLong());
            if (!options.event) return nullptr;
        }
        return new CreateEventPage(db, std::move(options));
    });
    PageRegistry::registerPage(routes::eventAttendance, &EventAttendancePage::routePage);
    PageRegistry::registerPage(routes::studentAttendance, &StudentAttendanceDialog::routePage);
    PageRegistry::registerPage(routes::studentDetails, &StudentDetailsPage::routePage);
    PageRegistry::registerPage(routes::studentForm, &StudentContactForm::routePage);
    PageRegistry::registerLogicalPage(pageKeys::attendance, LogicalPage{[](HomeController&) -> QWidget* {
        AttendanceEventsPage::markRecentAbsences(&AppDatabase::openForWorker);
        return new AttendanceEventsPage(AttendanceEventsPageOptions{});
    }});
    PageRegistry::registerLogicalPage(pageKeys::students, LogicalPage{[ports](HomeController&) -> QWidget* {
        StudentsPageOptions options{.chatRoad = ports.chatRoad};
        options.isMainUser = [] { return PostgresService::instance().isMainUser(); };
        return new StudentsPage(std::move(options));
    }});
}

}  // namespace orvo
