#include "app/features/calendar/calendar_registration.h"

#include "app/data/app_database.h"
#include "app/features/calendar/pages/calendar_page.h"
#include "app/features/calendar/pages/scheduled_orders_page.h"
#include "app/features/calendar/services/calendar_page_controller.h"
#include "app/features/calendar/services/nursery_attendance_source.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerCalendarPages(CalendarPorts ports)
{
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(pageKeys::scheduled, LogicalPage{[ports](HomeController&) -> QWidget* {
        ScheduledOrdersPageOptions options{.openSessionId = ports.openSessionId, .onOrdersChanged = ports.onOrdersChanged};
        return new ScheduledOrdersPage(ports.database(), std::move(options));
    }});
    PageRegistry::registerLogicalPage(pageKeys::calendar, LogicalPage{[ports](HomeController&) -> QWidget* {
        AppDatabase& db = ports.database();
        auto* page = new CalendarPage(db, std::make_shared<NurseryAttendanceSource>(db), &ports.highlightRequest());
        page->controller().setMainUserCheck(ports.isMainUser.function());
        return page;
    }});
    // A task's details by its id; nothing when the task is gone.
    PageRegistry::registerPage(routes::taskDetails, [database = ports.database](const routes::TaskDetailsArgs& arguments) -> QWidget* {
        AppDatabase& db = database();
        const auto task = TaskService(db).getTask(arguments.taskId);
        if (!task) return nullptr;
        return new TaskDetailsDialog(db, *task, {});
    });
}

}  // namespace orvo
