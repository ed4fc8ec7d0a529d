/*
 * Builds the form for one calibration session, fills it from the stored session or from defaults,
 * and hands the result to CalibrationService. The constructor adds the fields, then loads the
 * choices, and selects values last, because a selection is matched against choices that must
 * already be there. session_ decides between adding and editing, both when the form is filled and
 * when it is saved. The date takes its own path: it lives in dateValue_, which followDate ties to
 * the picker and saveSession reads.
 */
#include "app/features/hr/pages/calibration_session_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/services/review_service.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

namespace {

HrFormDialog::Texts calibrationTexts(bool editing)
{
    const HrPageWords words;
    return {editing ? words("Edit Calibration Session", "تعديل جلسة المعايرة")
                    : words("Add Calibration Session", "إضافة جلسة معايرة"),
            QString(), editing ? words("Save", "حفظ") : words("Add", "إضافة"), QStringLiteral("calibration session")};
}

}  // namespace

// has_value() is read in the base initialiser, which runs before session is moved into session_.
// The cycles are read here directly, so the form is complete when the constructor returns, and a
// slow read delays its opening.
CalibrationSessionDialog::CalibrationSessionDialog(HrServiceContext context, std::optional<CalibrationSession> session,
                                                   QWidget* parent)
    : HrFormDialog(calibrationTexts(session.has_value()), parent), context_(std::move(context)),
      session_(std::move(session))
{
    setObjectName(QStringLiteral("calibrationSessionDialog"));
    const HrPageWords words;
    cancelButton()->setText(words("Cancel", "إلغاء"));
    setFailurePrefix(words("Error saving calibration session: ", "خطأ في حفظ جلسة المعايرة: "));
    name_ = addLineField(QStringLiteral("sessionName"), words("Session Name *", "اسم الجلسة *"),
                         words("e.g., Q1 2024 Calibration", "مثال: معايرة الربع الأول 2024"),
                         [missing = words("Please enter a session name", "يرجى إدخال اسم الجلسة")](const QString& text) {
                             // An empty result means the name is accepted. Trimming makes "   "
                             // count as missing, in line with the trimmed name that saveSession
                             // stores. The message is captured by value because the check outlives
                             // the local words.
                             return text.trimmed().isEmpty() ? missing : QString();
                         });
    cycle_ = addChoice(QStringLiteral("reviewCycle"), words("Review Cycle *", "دورة التقييم *"),
                       words("Select review cycle", "اختر دورة التقييم"),
                       words("Please select a review cycle", "يرجى اختيار دورة تقييم"));
    status_ = addChoice(QStringLiteral("sessionStatus"), words("Status", "الحالة"), QString());
    date_ = addDate(QStringLiteral("sessionDate"), words("Session Date *", "تاريخ الجلسة *"), QDate(2020, 1, 1),
                    QDate(2100, 1, 1));
    setDatePattern(date_, QStringLiteral("MMM d, yyyy"));
    pairFields(QStringLiteral("sessionStatus"), QStringLiteral("sessionDate"));
    description_ = addTextArea(QStringLiteral("sessionDescription"), words("Description", "الوصف"),
                               words("Session purpose and agenda", "هدف الجلسة وجدول أعمالها"), 3);

    std::vector<HrChoice> cycles;
    for (const ReviewCycle& c : ReviewService(context_).getReviewCycles()) cycles.push_back({c.name, c.id});
    cycle_->setChoices(cycles);
    std::vector<HrChoice> statuses;
    // Matched by position with CalibrationSession::statuses, so the two must keep the same order.
    // A status added there without a word here gets an empty Arabic label, since value(i) returns
    // an empty string past the end.
    const QStringList arabic{QStringLiteral("مجدولة"), QStringLiteral("قيد التنفيذ"), QStringLiteral("مكتملة"),
                             QStringLiteral("ملغاة")};
    for (int i = 0; i < CalibrationSession::statuses.size(); ++i) {
        const QString& s = CalibrationSession::statuses[i];
        statuses.push_back({words.english ? CalibrationSession::statusLabel(s) : arabic.value(i), s});
    }
    status_->setChoices(statuses);

    if (session_) {
        name_->setText(session_->name);
        description_->setPlainText(session_->description.value_or(QString()));
        // The second argument is the label for a stored cycle that the list does not hold. The
        // status below passes its own raw value for the same purpose.
        cycle_->select(session_->reviewCycleId, words("Unknown cycle", "دورة غير معروفة"));
        status_->select(session_->status, session_->status);
        dateValue_ = session_->sessionDate;
    } else {
        // front() on an empty list is undefined, so with no cycles nothing is preselected and the
        // user meets the field's required message.
        if (!cycles.empty()) cycle_->select(cycles.front().value);
        status_->select(QStringLiteral("scheduled"));
        // A new session is proposed for one week ahead: 604800 seconds times 1000000 gives
        // 604800000000 microseconds, or 7 days. The LL suffix keeps the product out of 32-bit
        // arithmetic, where it would overflow.
        dateValue_ = sql::DateTime::fromMicrosSinceEpoch(context_.now().toMicrosSinceEpoch() + 604800LL * 1000000);
    }
    // dateValue_ must be set before this call, in both branches above, as it is the value the
    // picker starts from.
    followDate(date_, dateValue_);
    name_->setFocus();
    setSave([this] { return saveSession(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

QString CalibrationSessionDialog::saveSession()
{
    CalibrationSession s = hr_fields::underIdentityOf(session_);
    if (session_) {
        // The form has no fields for these three, so they are copied by hand. Without the copy an
        // edit would not hand the stored values to the update.
        s.participants = session_->participants;
        s.calibrationRules = session_->calibrationRules;
        s.outcomes = session_->outcomes;
    }
    s.reviewCycleId = cycle_->value().value_or(QString());
    s.name = name_->text().trimmed();
    const QString description = description_->toPlainText().trimmed();
    // Text of spaces alone trims to empty and is not assigned, so the optional is never set to an
    // empty string here.
    if (!description.isEmpty()) s.description = description;
    // Taken from dateValue_ and not from the picker, which is limited to 2020 through 2100 and
    // could not give back a stored date outside that range.
    s.sessionDate = dateValue_;
    s.status = status_->value().value_or(QStringLiteral("scheduled"));
    const HrPageWords words;
    return saveRecord(context_, s,
                      &CalibrationService::updateCalibrationSession, &CalibrationService::createCalibrationSession,
                      words("Calibration session updated successfully", "تم تحديث جلسة المعايرة بنجاح"),
                      words("Calibration session added successfully", "تمت إضافة جلسة المعايرة بنجاح"),
                      words("it no longer exists", "لم تعد موجودة"));
}

}  // namespace orvo

#include "moc_calibration_session_dialog.cpp"
