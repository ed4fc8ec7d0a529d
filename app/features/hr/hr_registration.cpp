#include "app/features/hr/hr_registration.h"

#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/leave_decision_notices.h"
#include "app/l10n/bidi_text.h"
#include "app/pages/page_registry.h"

#include <QLocale>
#include <QTimer>

namespace orvo {

namespace {

// "Leave approved" / "Annual Leave: Mar 20, 2026 - Mar 22, 2026 (3.0 days)",
// in the language shown when it is told.
std::pair<QString, QString> noticeTexts(const LeaveDecisionNotice& notice)
{
    const HrPageWords w;
    const QString title = notice.approved ? w("Your leave was approved", "تمت الموافقة على إجازتك")
                                          : w("Your leave was rejected", "رُفض طلب إجازتك");
    const QString pattern = QStringLiteral("MMM d, yyyy");
    QString dates = w.day(notice.firstDay, pattern);
    if (notice.lastDay != notice.firstDay) dates += QStringLiteral(" - ") + w.day(notice.lastDay, pattern);
    const QString days = QString::number(notice.days, 'f', 1);
    const QString type = notice.leaveType.isEmpty() ? w("Leave", "إجازة") : notice.leaveType;
    const QString body = type + QStringLiteral(": ") + dates + QStringLiteral(" (") +
                         figureInLine(days, !w.english) + w(" days)", " يوم)");
    return {title, body};
}

}  // namespace

void registerHrPages(const HrPorts& ports)
{
    // Made when the page is first shown, after sign-in; it holds no people
    // data of its own beyond its pages, which go with it.
    const auto context = ports.context;
    const HrContactScreens contacts = ports.contacts;
    PageRegistry::registerLogicalPage(pageKeys::hr, LogicalPage{[context, contacts](HomeController&) -> QWidget* {
        auto* page = new HrMainPage(context, contacts);
        page->setAddDialog(QStringLiteral("add_employee"), [context, contacts](QWidget* parent) {
            try {
                return EmployeeScreens::runAddEmployeeWizard(context(), parent, contacts).has_value();
            } catch (const NoOpenDatabaseError&) {
                return false;
            }
        });
        return page;
    }});
    // The notices live in the user's session, so they end with it. The file
    // is set into the session just after it begins: they start on the next
    // turn of the loop.
    const auto notify = ports.notify;
    UserSession::addBeginListener([context, notify] {
        QTimer::singleShot(0, [context, notify] {
            const auto session = UserSession::current();
            if (!session || !session->part<AppDatabase>() || session->part<LeaveDecisionNotices>()) return;
            auto notices = std::make_shared<LeaveDecisionNotices>(
                context(), [notify](const LeaveDecisionNotice& notice) {
                    const auto [title, body] = noticeTexts(notice);
                    notify(QStringLiteral("leave-decision-") + notice.requestId, title, body);
                });
            session->setPart(std::move(notices));
        });
    });
}

}  // namespace orvo
