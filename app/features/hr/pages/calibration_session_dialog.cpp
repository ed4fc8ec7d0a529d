#include "app/features/hr/pages/calibration_session_dialog.h"

#include "app/data/queries/local_day.h"
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/services/review_service.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts calibrationTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Calibration Session") : QStringLiteral("Add Calibration Session"),
            QString(), editing ? QStringLiteral("Save") : QStringLiteral("Add"),
            QStringLiteral("calibration session")};
}

}  // namespace

CalibrationSessionDialog::CalibrationSessionDialog(HrServiceContext context, std::optional<CalibrationSession> session,
                                                   QWidget* parent)
    : HrFormDialog(calibrationTexts(session.has_value()), parent), context_(std::move(context)),
      session_(std::move(session))
{
    setObjectName(QStringLiteral("calibrationSessionDialog"));
    name_ = addLineField(QStringLiteral("sessionName"), QStringLiteral("Session Name *"),
                         QStringLiteral("e.g., Q1 2024 Calibration"), [](const QString& text) {
                             return text.trimmed().isEmpty() ? QStringLiteral("Please enter a session name") : QString();
                         });
    cycle_ = addChoice(QStringLiteral("reviewCycle"), QStringLiteral("Review Cycle *"),
                       QStringLiteral("Select review cycle"), QStringLiteral("Please select a review cycle"));
    status_ = addChoice(QStringLiteral("sessionStatus"), QStringLiteral("Status"), QString());
    date_ = addDate(QStringLiteral("sessionDate"), QStringLiteral("Session Date *"), QDate(2020, 1, 1),
                    QDate(2100, 1, 1));
    date_->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    pairFields(QStringLiteral("sessionStatus"), QStringLiteral("sessionDate"));
    description_ = addTextArea(QStringLiteral("sessionDescription"), QStringLiteral("Description"),
                               QStringLiteral("Session purpose and agenda"), 3);

    std::vector<HrChoice> cycles;
    for (const ReviewCycle& c : ReviewService(context_).getReviewCycles()) cycles.push_back({c.name, c.id});
    cycle_->setChoices(cycles);
    std::vector<HrChoice> statuses;
    for (const QString& s : CalibrationSession::statuses) statuses.push_back({CalibrationSession::statusLabel(s), s});
    status_->setChoices(statuses);

    if (session_) {
        name_->setText(session_->name);
        description_->setPlainText(session_->description.value_or(QString()));
        cycle_->select(session_->reviewCycleId, QStringLiteral("Unknown cycle"));
        status_->select(session_->status, session_->status);
        dateValue_ = session_->sessionDate;
    } else {
        if (!cycles.empty()) cycle_->select(cycles.front().value);
        status_->select(QStringLiteral("scheduled"));
        dateValue_ = sql::DateTime::fromMicrosSinceEpoch(context_.now().toMicrosSinceEpoch() + 604800LL * 1000000);
    }
    date_->setDate(dateValue_.toQDateTime().date());
    // A picked day is that day's local start; the opened value stays otherwise.
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (day != dateValue_.toQDateTime().date()) dateValue_ = sql::DateTime::fromQDateTime(LocalDay::startOf(day));
    });
    name_->setFocus();
    setSave([this] { return saveSession(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString CalibrationSessionDialog::saveSession()
{
    CalibrationSession s;
    if (session_) {
        s.id = session_->id;
        s.remoteId = session_->remoteId;
        s.participants = session_->participants;
        s.calibrationRules = session_->calibrationRules;
        s.outcomes = session_->outcomes;
        s.createdAt = session_->createdAt;
    }
    s.reviewCycleId = cycle_->value().value_or(QString());
    s.name = name_->text().trimmed();
    const QString description = description_->toPlainText().trimmed();
    if (!description.isEmpty()) s.description = description;
    s.sessionDate = dateValue_;
    s.status = status_->value().value_or(QStringLiteral("scheduled"));
    s.updatedAt = context_.now();
    s.isPushed = false;
    CalibrationService service(context_);
    if (s.id) {
        if (!service.updateCalibrationSession(s)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Calibration session updated successfully");
    }
    (void)service.createCalibrationSession(s);
    return QStringLiteral("Calibration session added successfully");
}

}  // namespace orvo

#include "moc_calibration_session_dialog.cpp"
