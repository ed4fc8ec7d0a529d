/*
 * Lists the interviews as cards that can be searched, completed and cancelled. The loader in
 * makeInterviewsPage() joins each interview with its candidate's and interviewer's names into an
 * InterviewEntry, which interviewCard() draws and the search reads without further lookups.
 * interviewMoves() gives scheduled interviews their two actions; completing one goes through
 * CompleteInterviewDialog, which collects the feedback and rating, and both actions write through
 * InterviewService by id.
 */
#include "app/features/hr/pages/interviews_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/interview_dialog.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/pages/recruiting_record_page.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/interview_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Travels inside a QVariant between the loader and the search, so it has to stay copyable and
// default constructible.
struct InterviewEntry {
    Interview interview;
    QString candidateName;  // empty when the application or candidate is not listed
    // Empty when the interviewer's id matches no employee; the card then leaves the name out.
    QString interviewerName;
};

// Scheduled interviews and statuses not listed here both come out blue.
QColor interviewColor(const QString& status)
{
    using namespace TalentCardStyle;
    if (status == QLatin1String("completed")) return green;
    if (status == QLatin1String("cancelled")) return red;
    if (status == QLatin1String("no_show")) return amber;
    return blue;
}

char16_t typeIcon(const QString& type)
{
    if (type == QLatin1String("phone")) return 0xe0b0;  // phone
    if (type == QLatin1String("video")) return 0xe04b;  // videocam
    if (type == QLatin1String("onsite")) return 0xe0af;  // business
    if (type == QLatin1String("panel")) return 0xe7ef;  // group
    return 0xe878;  // event
}

HrCard interviewCard(const InterviewEntry& e)
{
    const Interview& i = e.interview;
    const QColor color = interviewColor(i.status);
    HrCard card;
    card.title = e.candidateName.isEmpty() ? HrPageWords()("Unknown Candidate", "مرشح غير معروف") : e.candidateName;
    const QDateTime when = i.scheduledDate.toQDateTime();
    const QString at = RecruitingPageStyle::mediumDate(i.scheduledDate) + HrPageWords()(" at ", " في ") +
                       QLocale(QLocale::English).toString(when.time(), HrPageWords().english ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
    // A line per detail, each led by its icon: the time, the kind and the interviewer, the place.
    card.lines.push_back({{0xe935 /* calendar_today */, at}});
    card.lines.push_back({{typeIcon(i.interviewType), HrPageWords().label(Interview::typeLabel(i.interviewType))}});
    // The name joins the line pushed just before, so this must stay directly after the kind and
    // ahead of the place.
    if (!e.interviewerName.isEmpty()) card.lines.back().push_back({0xe7fd /* person */, e.interviewerName});
    if (i.location && !i.location->isEmpty()) card.lines.push_back({{0xe55f /* place */, *i.location}});
    // The subtitle is the same content in one row. An interview with an interviewer and a place
    // has three lines but four texts, since the kind and the name share a line.
    QStringList parts;
    for (const auto& line : card.lines)
        for (const HrCardItem& item : line) parts << item.text;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    if (i.rating) {
        // The clamp keeps both counts between 0 and 5: a rating of 4 gives four filled stars and
        // one hollow, and a stored 7 gives five filled and none hollow. Unclamped, the 7 would ask
        // for a string of length -2.
        const int stars = qBound(0, int(*i.rating), 5);
        card.chips << QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606));
        card.chipColor = TalentCardStyle::amber;
    }
    card.icon = typeIcon(i.interviewType);
    card.accent = color;
    card.badge = HrPageWords().label(Interview::statusLabel(i.status));
    card.badgeColor = color;
    return card;
}

// The actions run later, when `i` may be gone, so they capture copies of the context and the id.
// An action returns no value when the user backed out and otherwise a text to report, which may be
// empty.
std::vector<HrCardMove> interviewMoves(const HrServiceContext& context, const Interview& i)
{
    if (!i.isScheduled()) return {};
    const QString id = i.id;
    // Complete carries no confirmation texts, because its own dialog can be dismissed. Cancel acts
    // at once and so brings four: title, question, refusal and consent.
    return {{HrPageWords()("Complete", "إكمال"), std::nullopt,
             [context, id](QWidget* parent) -> std::optional<QString> {
                 CompleteInterviewDialog dialog(parent);
                 if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                 // A false result from the service is reported as the record being gone, for
                 // instance when it was removed while the dialog stood open.
                 if (!InterviewService(context).completeInterview(id, dialog.feedback(), dialog.rating()))
                     return HrCardMoves::goneMessage;
                 return HrPageWords()("Interview completed", "تم إكمال المقابلة");
             },
             0xe86c, TalentCardStyle::green},  // check_circle
            {HrPageWords()("Cancel", "إلغاء"),
             QStringList{HrPageWords()("Cancel Interview", "إلغاء المقابلة"), HrPageWords()("Are you sure you want to cancel this interview?", "هل أنت متأكد من إلغاء هذه المقابلة؟"),
                         HrPageWords()("No", "لا"), HrPageWords()("Yes, Cancel", "نعم، إلغاء")},
             [context, id](QWidget*) -> std::optional<QString> {
                 if (!InterviewService(context).cancelInterview(id)) return HrCardMoves::goneMessage;
                 return QString();  // the card's badge says it; no snackbar
             },
             0xe5c9, TalentCardStyle::red}};  // cancel
}

}  // namespace

// Feedback is required and the rating is not: the Complete button follows the text alone, and the
// stars can be left untouched.
CompleteInterviewDialog::CompleteInterviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("completeInterviewDialog"));
    setWindowTitle(HrPageWords()("Complete Interview", "إكمال المقابلة"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(HrPageWords()("Complete Interview", "إكمال المقابلة"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(HrPageWords()("Rating", "التقييم"), this));
    auto* row = new QHBoxLayout;
    // Stars count from 1 in their names and in setRating(), while stars_ counts from 0, so "star1"
    // is stars_[0]. The loop variable is captured by value; by reference, it would be gone by the
    // time of a click.
    for (int k = 1; k <= 5; ++k) {
        auto* star = new QPushButton(QString(QChar(0x2606)), this);
        star->setObjectName(QStringLiteral("star%1").arg(k));
        star->setFlat(true);
        star->setStyleSheet(QStringLiteral("font-size: 24px; color: #D97706;"));
        connect(star, &QPushButton::clicked, this, [this, k] { setRating(k); });
        stars_ << star;
        row->addWidget(star);
    }
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(new QLabel(HrPageWords()("Feedback *", "الملاحظات *"), this));
    feedback_ = new QPlainTextEdit(this);
    feedback_->setPlaceholderText(HrPageWords()("Enter interview feedback", "أدخل ملاحظات المقابلة"));
    // Room for four lines of text plus 16 pixels for the frame and margins: a line spacing of 17
    // gives 17 * 4 + 16 = 84.
    feedback_->setFixedHeight(feedback_->fontMetrics().lineSpacing() * 4 + 16);
    layout->addWidget(feedback_);
    // Cancel, then the filled Complete, as on the other people forms: the
    // button box put Complete first and, Complete being off, made Cancel the
    // filled default that the keys landed on.
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    auto* cancel = new QPushButton(HrPageWords()("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("completeCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default and take over Return once focused; switching that
    // off leaves Complete as the default.
    cancel->setAutoDefault(false);
    complete_ = new QPushButton(HrPageWords()("Complete", "إكمال"), this);
    complete_->setObjectName(QStringLiteral("completeAction"));
    complete_->setDefault(true);
    complete_->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(complete_, &QPushButton::clicked, this, &QDialog::accept);
    // Goes through feedback(), which trims, so a box holding only spaces or line breaks keeps
    // Complete disabled.
    connect(feedback_, &QPlainTextEdit::textChanged, this,
            [this] { complete_->setEnabled(!feedback().isEmpty()); });
    row2->addWidget(cancel);
    row2->addWidget(complete_);
    layout->addLayout(row2);
    // The feedback is what the dialog asks for: typing goes there at once.
    feedback_->setFocus();
}

QString CompleteInterviewDialog::feedback() const
{
    return feedback_->toPlainText().trimmed();
}

// Fills the stars below the given count: for 3, indexes 0, 1 and 2 are filled and 3 and 4 hollow.
// Clicks pass 1 to 5, so a rating once given can be changed but not taken back to none.
void CompleteInterviewDialog::setRating(int stars)
{
    rating_ = stars;
    for (int k = 0; k < stars_.size(); ++k) stars_[k]->setText(QString(QChar(k < stars ? 0x2605 : 0x2606)));
}

HrRecordPage* makeInterviewsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    // The loader captures nothing and builds its services from the context it is handed. Keep it
    // that way: the outer context belongs to the page, and reads may run on a worker with a
    // connection of its own.
    loadRecords(family, context, [](const HrServiceContext& here) {
        // All employees are read, not only the active ones, so that interviews held by someone who
        // has since left still show a name. The candidates are resolved from the same names, which
        // is why these come first.
        const auto names = Employee::namesById(EmployeeService(here).getAllEmployees());
        const auto candidates =
            RecruitingPageStyle::candidatesByApplication(ApplicationService(here).getAllApplications(), names);
        return asEntries(InterviewService(here).getAllInterviews(), [&](Interview& i) {
            // The interview is moved into the entry, so the lookups below read its ids from there;
            // `i` has already been emptied.
            InterviewEntry e{std::move(i), {}, {}};
            e.candidateName = candidates.value(e.interview.applicationId);
            e.interviewerName = names.value(e.interview.interviewerId);
            return e;
        });
    });
    // The kind is searched by its stored code, such as "onsite", not by the translated label on
    // the card.
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<InterviewEntry>();
        return QStringList{e.candidateName, e.interviewerName, e.interview.location.value_or(QString()),
                           e.interview.interviewType};
    };
    family.setEmptyState(0xe7ef,  // group
                         HrPageWords()("No interviews scheduled", "لا توجد مقابلات مجدولة"),
                         HrPageWords()("Schedule interviews for candidates", "جدول مقابلات للمرشحين"),
                         HrPageWords()("Schedule Interview", "جدولة مقابلة"));
    // The family is moved in here, so its loader, search texts and empty state must all be set by
    // now. The two member pointers tell the shared page where to find the interview inside an
    // entry and the status inside an interview.
    HrRecordPage* page = makeRecruitingPage<InterviewDialog>(std::move(family), context, &InterviewEntry::interview,
                                                             &Interview::status, interviewCard, interviewMoves,
                                                             QStringLiteral("interviewsPage"));
    // A scheduled interview's two moves stand on the card: a green complete and a red cancel.
    HrCardMoves::of(page)->showAsButtons();
    return page;
}

}  // namespace orvo

#include "moc_interviews_page.cpp"
