/*
 * Shows the interview form, fills it either from an existing interview or with defaults, and
 * writes the result through InterviewService. The chosen time of day lives in timeOfDay_, while
 * the box beside the date only displays it; setTime() keeps the two in step. A click or key on
 * that box goes through eventFilter() and selectTime() to the picker and back into setTime(). On
 * saving, saveInterview() reads the fields and combinedDateTime(), returning a message on success
 * and throwing on failure.
 */
#include "app/features/hr/pages/interview_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/interview_service.h"

#include "app/widgets/material_icons.h"
#include "app/widgets/typed_sections.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orvo {

namespace {

HrFormDialog::Texts interviewTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Interview", "تعديل المقابلة") : HrPageWords()("Schedule Interview", "جدولة مقابلة"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Schedule", "جدولة"), QStringLiteral("interview")};
}

// Runs modally in its own event loop and returns no value when dismissed. The dialog lives on the
// stack and owns its children, so the time has to be read from the editor before the function
// returns.
std::optional<QTime> timeDialog(QWidget* parent, QTime initial)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("interviewTimePicker"));
    dialog.setWindowTitle(HrPageWords()("Time", "الوقت"));
    auto* column = new QVBoxLayout(&dialog);
    auto* edit = new QTimeEdit(initial, &dialog);
    // A clock reads left to right in either language: laid out right to left
    // the box drew ten o'clock as "00:10".
    edit->setLayoutDirection(Qt::LeftToRight);
    // Arabic reads a 24-hour clock, as the box shows it.
    edit->setLocale(QLocale(QLocale::English));
    // Half past three in the afternoon shows as "3:30 PM" in English and as "15:30" in Arabic.
    // setTime() uses the same two formats, and they should be changed together.
    edit->setDisplayFormat(HrPageWords().english ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
    TypedSections::installTime(edit);  // "8:00", "0800", "13:00" typed whole
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->time();
}

}  // namespace

// The base class is initialised first, so has_value() is read before `interview` is moved into its
// member. From then on only context_ and interview_ may be used, as both parameters have been
// moved from. The lists are read right here, on the calling thread, before the form can appear.
InterviewDialog::InterviewDialog(HrServiceContext context, std::optional<Interview> interview, QWidget* parent)
    : HrFormDialog(interviewTexts(interview.has_value()), parent), context_(std::move(context)),
      interview_(std::move(interview))
{
    setObjectName(QStringLiteral("interviewDialog"));
    application_ = addChoice(QStringLiteral("application"), HrPageWords()("Application *", "الطلب *"),
                             HrPageWords()("Select application", "اختر الطلب"), HrPageWords()("Please select an application", "يرجى اختيار طلب"));
    interviewer_ = addChoice(QStringLiteral("interviewer"), HrPageWords()("Interviewer *", "المُقابِل *"),
                             HrPageWords()("Select interviewer", "اختر المُقابِل"), HrPageWords()("Please select an interviewer", "يرجى اختيار مُقابِل"));
    type_ = addChoice(QStringLiteral("interviewType"), HrPageWords()("Interview Type *", "نوع المقابلة *"), QString());
    const QDate today = context_.now().toQDateTime().date();
    date_ = addDate(QStringLiteral("date"), HrPageWords()("Date *", "التاريخ *"), today,
                    QDate(2100, 1, 1));
    setDatePattern(date_, QStringLiteral("MMM d, yyyy"));  // as the cards show it
    // A time the clocks skip that day (moving forward) would be stored an hour
    // later than picked, without a word: it is refused under the field.
    time_ = addLineField(QStringLiteral("time"), HrPageWords()("Time *", "الوقت *"), QString(), [this](const QString&) {
        // The text passed in is ignored because it is only a display form; the check needs the day
        // as well as the time. Where the clocks jump from 02:00 to 03:00, 02:30 is missing on that
        // one day and fine on the next.
        if (QDateTime(date_->date(), timeOfDay_).isValid()) return QString();
        return HrPageWords()("The clocks skip this time on that day; please pick another",
                             "تُقدَّم الساعة فلا يوجد هذا الوقت في ذلك اليوم؛ يرجى اختيار وقت آخر");
    });
    // A box to click, not to type in: the time comes from the picker.
    time_->setReadOnly(true);
    time_->setCursor(Qt::PointingHandCursor);
    // A read-only QLineEdit has no clicked signal, so the mouse and the keys are caught by
    // eventFilter().
    time_->installEventFilter(this);
    time_->addAction(MaterialIcons::icon(0xe192, QColor(0x6B, 0x72, 0x80), 18), QLineEdit::LeadingPosition);  // access_time
    pickTime_ = timeDialog;
    pairFields(QStringLiteral("date"), QStringLiteral("time"));
    location_ = addLineField(QStringLiteral("location"), HrPageWords()("Location", "المكان"),
                             HrPageWords()("Meeting room, video link, etc. (optional)", "قاعة اجتماعات، رابط فيديو، إلخ (اختياري)"));

    const auto active = EmployeeService(context_).getActiveEmployees();
    QHash<QString, QString> activeNames;
    std::vector<HrChoice> interviewers;
    for (const Employee& e : active) {
        activeNames.insert(e.id, e.fullName());
        interviewers.push_back({e.fullName(), e.id});
    }
    interviewer_->setChoices(interviewers);
    // Candidates are named from the active employees. For one who is not among them the label
    // falls back to the first eight characters of the application's id, so an id starting
    // "3f2a9c10" reads "Candidate 3f2a9c10". The names are captured by reference, so this must not
    // outlive the constructor.
    auto label = [&activeNames](const Application& a) {
        return activeNames.value(a.candidateId, HrPageWords()("Candidate ", "المرشح ") + a.id.left(8));
    };
    ApplicationService applications(context_);
    std::vector<HrChoice> choices;
    std::vector<Application> kept;
    for (const Application& a : applications.getAllApplications())
        if (a.isScreening() || a.isInterview()) kept.push_back(a);
    // The application of an edited interview may have left the screening and interview stages
    // since. It is then looked up by id and put in front; if it is already among the kept ones it
    // is not added, which avoids a double entry.
    if (interview_) {
        bool listed = false;
        for (const Application& a : kept) listed |= a.id == interview_->applicationId;
        if (const auto own = applications.getApplicationById(interview_->applicationId); own && !listed)
            choices.push_back({label(*own), own->id});
    }
    for (const Application& a : kept) choices.push_back({label(a), a.id});
    application_->setChoices(choices);
    std::vector<HrChoice> types;
    for (const QString& t : Interview::types) types.push_back({HrPageWords().label(Interview::typeLabel(t)), t});
    type_->setChoices(types);

    if (interview_) {
        application_->select(interview_->applicationId, HrPageWords()("Unknown application", "طلب غير معروف"));
        // The fields handed to updateInterview() carry no application, so a change made here would
        // be lost on saving.
        application_->setEnabled(false);
        // An interviewer who is no longer active is missing from the choices set above, hence the
        // text passed along with the id.
        interviewer_->select(interview_->interviewerId, HrPageWords()("Former employee", "موظف سابق"));
        type_->select(interview_->interviewType, HrPageWords().label(Interview::typeLabel(interview_->interviewType)));
        const QDateTime at = interview_->scheduledDate.toQDateTime();
        // A date editor pulls a date below its minimum up to that minimum. Without this, opening
        // an interview from last week would show a later day, and saving would store it.
        date_->setMinimumDate(std::min(date_->minimumDate(), at.date()));
        date_->setDate(at.date());
        setTime(QTime(at.time().hour(), at.time().minute()));
        location_->setText(interview_->location.value_or(QString()));
    } else {
        // Nothing is preselected for the application and the interviewer, so that both are a
        // deliberate choice.
        application_->setCurrentIndex(-1);
        interviewer_->setCurrentIndex(-1);
        type_->select(QStringLiteral("video"));
        date_->setDate(today.addDays(1));
        setTime(QTime(10, 0));
    }
    setSave([this] { return saveInterview(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

sql::DateTime InterviewDialog::combinedDateTime() const
{
    return sql::DateTime::fromQDateTime(QDateTime(date_->date(), timeOfDay_));
}

// Seconds are dropped, so 14:05:37 is kept as 14:05 and shown as "2:05 PM" in English. Set the
// time through here only: writing the box alone would leave the old time to be saved.
void InterviewDialog::setTime(QTime time)
{
    timeOfDay_ = QTime(time.hour(), time.minute());
    time_->setText(QLocale(QLocale::English).toString(timeOfDay_, HrPageWords().english ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm")));
}

void InterviewDialog::selectTime()
{
    if (const auto picked = pickTime_(this, timeOfDay_); picked && picked->isValid()) setTime(*picked);
}

// Handled events are swallowed. A Return that got through would travel on to the dialog, where
// QDialog presses its default button. Everything else goes to the base class, which may be
// filtering events of its own.
bool InterviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == time_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        selectTime();
        return true;
    }
    if (watched == time_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectTime();
            return true;
        }
    }
    return HrFormDialog::eventFilter(watched, event);
}

QString InterviewDialog::saveInterview()
{
    InterviewFields fields{type_->value().value_or(QStringLiteral("video")), interviewer_->value().value_or(QString()),
                           location_->text(), combinedDateTime()};
    InterviewService service(context_);
    if (interview_) {
        // A false result means the update did not take place; throwing keeps the success message
        // below from being returned.
        if (!service.updateInterview(interview_->id, fields)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return HrPageWords()("Interview updated", "تم تحديث المقابلة");
    }
    (void)service.scheduleInterview(application_->value().value_or(QString()), fields);
    return HrPageWords()("Interview scheduled", "تمت جدولة المقابلة");
}

}  // namespace orvo

#include "moc_interview_dialog.cpp"
