/*
 * Fills and saves the form for a succession plan. The constructor creates the fields, loads the
 * choices from the services, then selects either the stored plan's values or the defaults of a new
 * one. Each choice pairs a shown label with the value to store, so translated text does not reach
 * the record. The target date lives in dateValue_ beside its widget, and savePlan reads it from
 * there. Whether plan_ holds a value decides between editing and adding.
 */
#include "app/features/hr/pages/succession_plan_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/succession_service.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace orvo {

namespace {

HrFormDialog::Texts successionTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Succession Plan", "تعديل خطة التعاقب") : HrPageWords()("Add Succession Plan", "إضافة خطة تعاقب"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add", "إضافة"), QStringLiteral("succession plan")};
}

// Cuts the fraction off instead of rounding, so 87.9 reads "87%".
QString scoreText(double score) { return QString::number(std::trunc(score), 'f', 0) + QStringLiteral("%"); }

}  // namespace

QString successionPositionName(const QString& positionId, const std::optional<QString>& jobTitle,
                               const std::optional<QString>& positionCode)
{
    // The title wins over the code, and the code over the id: no title and code "ENG-2" give
    // "ENG-2".
    if (jobTitle) return *jobTitle;
    if (positionCode) return *positionCode;
    return HrPageWords()("Position ", "الوظيفة ") + positionId;
}

// The base class is initialised first, so plan.has_value() is read before plan is moved into
// plan_. In the body, the lists have to be filled before values are selected in them.
SuccessionPlanDialog::SuccessionPlanDialog(HrServiceContext context, std::optional<SuccessionPlan> plan,
                                           QWidget* parent)
    : HrFormDialog(successionTexts(plan.has_value()), parent), context_(std::move(context)), plan_(std::move(plan))
{
    setObjectName(QStringLiteral("successionPlanDialog"));
    position_ = addChoice(QStringLiteral("position"), HrPageWords()("Position *", "الوظيفة *"), HrPageWords()("Select position", "اختر الوظيفة"),
                          HrPageWords()("Please select a position", "يرجى اختيار وظيفة"));
    candidate_ = addChoice(QStringLiteral("candidate"), HrPageWords()("Successor Candidate *", "المرشح الخلف *"),
                           HrPageWords()("Select candidate", "اختر المرشح"), HrPageWords()("Please select a candidate", "يرجى اختيار مرشح"));
    status_ = addChoice(QStringLiteral("planStatus"), HrPageWords()("Status", "الحالة"), QString());
    level_ = addChoice(QStringLiteral("readinessLevel"), HrPageWords()("Readiness Level", "مستوى الجاهزية"), HrPageWords()("Select level", "اختر المستوى"));
    score_ = addChoice(QStringLiteral("readinessScore"), HrPageWords()("Readiness Score", "درجة الجاهزية"), QString());
    hasDate_ = addCheck(QStringLiteral("hasTargetDate"), HrPageWords()("Target Readiness Date", "تاريخ الجاهزية المستهدف"),
                        HrPageWords()("When the candidate should be ready", "متى يجب أن يكون المرشح جاهزاً"));
    // Today comes from the context's clock, the same one that sets a new plan's starting date.
    const QDate today = context_.now().toQDateTime().date();
    date_ = addDate(QStringLiteral("targetDate"), QString(), today, QDate(2100, 1, 1));
    development_ = addTextArea(QStringLiteral("developmentPlan"), HrPageWords()("Development Plan", "خطة التطوير"),
                               HrPageWords()("Key development activities", "أنشطة التطوير الرئيسية"), 2);
    notes_ = addTextArea(QStringLiteral("planNotes"), HrPageWords()("Notes", "ملاحظات"), HrPageWords()("Additional notes", "ملاحظات إضافية"), 2);

    const JobPositionService jobs(context_);
    // Live jobs only: a position whose job was deleted goes by its code.
    QHash<QString, QString> titles;
    // A job without an id is skipped, as no position could refer to it.
    for (const Job& j : jobs.getJobCatalog())
        if (j.id) titles.insert(*j.id, j.title);
    std::vector<HrChoice> positions;
    for (const Position& p : jobs.getPositions()) {
        // Kept as an optional so that a missing job stays "none". An empty string would count as a
        // title in successionPositionName and hide the position's code.
        std::optional<QString> title;
        if (p.jobId && titles.contains(*p.jobId)) title = titles.value(*p.jobId);
        positions.push_back({successionPositionName(p.id.value_or(QString()), title, p.positionCode), p.id});
    }
    position_->setChoices(positions);
    std::vector<HrChoice> employees;
    for (const Employee& e : EmployeeService(context_).getAllEmployees()) employees.push_back({e.fullName(), e.id});
    candidate_->setChoices(employees);
    std::vector<HrChoice> statuses;
    for (const QString& s : SuccessionPlan::statuses) statuses.push_back({HrPageWords().label(SuccessionPlan::statusLabel(s)), s});
    status_->setChoices(statuses);
    std::vector<HrChoice> levels;
    for (const QString& l : SuccessionPlan::readinessLevels) levels.push_back({HrPageWords().label(l), l});
    level_->setChoices(levels);
    // The dash stands for no score and carries no value, which keeps it apart from "0%", whose
    // value is "0".
    std::vector<HrChoice> scores{{QStringLiteral("—"), std::nullopt}};
    // Steps of 5 from 0 to 100 make 21 scores. The value is plain number text such as "85", the
    // form in which the stored score is looked up below.
    for (int s = 0; s <= 100; s += 5) scores.push_back({scoreText(s), QString::number(s)});
    score_->setChoices(scores);

    // A new plan's picker opens a year ahead.
    dateValue_ = sql::DateTime::fromMicrosSinceEpoch(context_.now().toMicrosSinceEpoch() + 365LL * 86400 * 1000000);
    if (plan_) {
        // The second argument is the label for a stored id that the list does not hold, for
        // example that of a position since removed.
        position_->select(plan_->positionId, HrPageWords()("Unknown Position", "وظيفة غير معروفة"));
        candidate_->select(plan_->candidateId, HrPageWords()("Unknown Candidate", "مرشح غير معروف"));
        // A status outside the list is labelled with its own stored text, and so is a readiness
        // level below.
        status_->select(plan_->status, plan_->status);
        if (plan_->readinessLevel) level_->select(*plan_->readinessLevel, *plan_->readinessLevel);
        else level_->setCurrentIndex(-1);
        if (plan_->readinessScore)
            score_->select(QString::number(*plan_->readinessScore), scoreText(*plan_->readinessScore));
        else score_->select(std::nullopt);
        if (plan_->targetDate) dateValue_ = *plan_->targetDate;
        hasDate_->setChecked(plan_->targetDate.has_value());
        development_->setPlainText(plan_->developmentPlan.value_or(QString()));
        notes_->setPlainText(plan_->notes.value_or(QString()));
    } else {
        // Nothing is preselected for position and candidate, so the first entry of a list cannot
        // be saved by oversight.
        position_->setCurrentIndex(-1);
        candidate_->setCurrentIndex(-1);
        // The same default that savePlan uses when the status field has no value.
        status_->select(QStringLiteral("identified"));
        level_->setCurrentIndex(-1);
        score_->select(std::nullopt);
    }
    // dateValue_ has its starting value by now: the stored target date, or else the moment 365
    // days from now. That offset is 31,536,000,000,000 microseconds, more than 32 bits can hold,
    // hence the LL in its product.
    followDate(date_, dateValue_);
    // Set by hand because toggled is emitted only on a change, and the box got its state before
    // the connection below was made. Without this line a new plan would show an enabled date
    // beside an unticked box.
    date_->setEnabled(hasDate_->isChecked());
    connect(hasDate_, &QCheckBox::toggled, date_, &QWidget::setEnabled);
    setSave([this] { return savePlan(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

QString SuccessionPlanDialog::savePlan()
{
    // Starts from what underIdentityOf takes over from the plan being edited, then writes the
    // form's values over it.
    SuccessionPlan p = hr_fields::underIdentityOf(plan_);
    p.positionId = position_->value().value_or(QString());
    p.candidateId = candidate_->value().value_or(QString());
    p.status = status_->value().value_or(QStringLiteral("identified"));
    p.readinessLevel = level_->value();
    // Score and target date are assigned only when given. The dash yields no value, so the score
    // is skipped, whereas "0" is stored as 0.
    if (const auto score = score_->value()) p.readinessScore = score->toDouble();
    // The tick decides, not the date: dateValue_ holds a date even while the box is unticked.
    if (hasDate_->isChecked()) p.targetDate = dateValue_;
    p.developmentPlan = trimmedOrNone(development_->toPlainText());
    p.notes = trimmedOrNone(notes_->toPlainText());
    // Passes both service calls, each with its own success message, so one path serves editing and
    // adding.
    return saveRecord(context_, p, &SuccessionService::updateSuccessionPlan, &SuccessionService::createSuccessionPlan,
                      HrPageWords()("Succession plan updated successfully", "تم تحديث خطة التعاقب بنجاح"),
                      HrPageWords()("Succession plan added successfully", "تمت إضافة خطة التعاقب بنجاح"));
}

}  // namespace orvo

#include "moc_succession_plan_dialog.cpp"
