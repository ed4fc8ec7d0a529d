/*
 * Asks for one person's check-in and check-out times, starting from the stored record if there is
 * one. Saving runs accept(), which reads both fields through read(), checks them against each
 * other and either shows a refusal and stays open or fills times_ and closes. times_ holds changes
 * only: a field left empty or showing the stored minute leaves its side unset, so clearing a field
 * does not ask for a stored time to be removed.
 */
#include "app/features/nursery/widgets/attendance_times_dialog.h"

#include "app/utils/clock_time.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString hhmm(const std::optional<QDateTime>& at)
{
    return at ? at->toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

// Drops the seconds, since the fields show only hours and minutes. A stored 08:05:42 then compares
// equal to an untouched "08:05".
std::optional<QTime> minuteOf(const std::optional<QDateTime>& at)
{
    if (!at) return std::nullopt;
    const QTime t = at->toLocalTime().time();
    return QTime(t.hour(), t.minute());
}

}  // namespace

AttendanceTimesDialog::AttendanceTimesDialog(const QString& name, std::optional<AttendanceRecord> record, bool english,
                                             QWidget* parent)
    : QDialog(parent), record_(std::move(record)), english_(english)
{
    setObjectName(QStringLiteral("attendanceTimesDialog"));
    setWindowTitle(pick("Attendance times", "أوقات الحضور"));
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(name, this);
    title->setTextFormat(Qt::PlainText);  // the person's typed name
    title->setObjectName(QStringLiteral("timesName"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(title);
    auto* form = new QFormLayout;
    const auto box = [this](const char* objectName, const std::optional<QDateTime>& at) {
        auto* field = new QLineEdit(hhmm(at), this);
        field->setObjectName(QLatin1String(objectName));
        field->setPlaceholderText(QStringLiteral("08:00"));
        // Digits read left to right on either page.
        field->setLayoutDirection(Qt::LeftToRight);
        field->setMaxLength(8);
        return field;
    };
    // An absent record's times are not offered as a starting point; both fields open blank.
    // accept() applies the same rule.
    const bool absent = record_ && record_->status == QLatin1String("absent");
    checkIn_ = box("checkInTime", record_ && !absent ? record_->checkInTime : std::nullopt);
    checkOut_ = box("checkOutTime", record_ && !absent ? record_->checkOutTime : std::nullopt);
    form->addRow(pick("Check-in", "وقت الدخول"), checkIn_);
    form->addRow(pick("Check-out", "وقت الخروج"), checkOut_);
    column->addLayout(form);
    // Who marked, and what was corrected, so a change never hides the first mark.
    QStringList history;
    if (record_ && record_->checkedInBy)
        history << pick("Checked in by %1", "سجّل الدخول %1").arg(*record_->checkedInBy);
    if (record_ && record_->checkedOutBy)
        history << pick("Checked out by %1", "سجّل الخروج %1").arg(*record_->checkedOutBy);
    // Notes may be present but empty, which would add a blank line.
    if (record_ && record_->notes && !record_->notes->isEmpty()) history << *record_->notes;
    if (!history.isEmpty()) {
        auto* who = new QLabel(history.join(QLatin1Char('\n')), this);
        who->setObjectName(QStringLiteral("timesHistory"));
        who->setTextFormat(Qt::PlainText);  // typed notes and names
        who->setWordWrap(true);
        who->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(who);
    }
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("timesError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    error_->hide();
    column->addWidget(error_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(pick("Save", "حفظ"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("timesSave"));
    buttons->addButton(pick("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    // Save goes to this class's accept(), which can refuse and keep the dialog open; Cancel closes
    // it at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &AttendanceTimesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    checkIn_->setFocus();
    checkIn_->selectAll();
}

QString AttendanceTimesDialog::errorText() const { return error_->text(); }

// Returns the refusal, not the time. No refusal with out unset means the field was blank, no
// refusal with out set means a time was read, and a text means the entry could not be read.
std::optional<QString> AttendanceTimesDialog::read(QLineEdit* field, const QString& what, std::optional<QTime>& out) const
{
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    out = ClockTime::read(text);
    if (!out)
        return what + QStringLiteral(": ") +
               QString::fromUtf8(english_ ? ClockTime::kUnreadable : ClockTime::kUnreadableArabic);
    return std::nullopt;
}

void AttendanceTimesDialog::accept()
{
    std::optional<QTime> in, out;
    std::optional<QString> refusal = read(checkIn_, pick("Check-in", "وقت الدخول"), in);
    QLineEdit* wrong = checkIn_;
    // The second field is read only when the first passed, so the message and the focus belong to
    // the first unreadable one.
    if (!refusal) {
        refusal = read(checkOut_, pick("Check-out", "وقت الخروج"), out);
        wrong = checkOut_;
    }
    const bool absent = record_ && record_->status == QLatin1String("absent");
    // True only for a stored check-in that counts, so an absent record is treated as not yet
    // arrived. It also guards the use of record_ further down.
    const bool arrived = record_ && !absent && record_->checkInTime;
    if (!refusal && !in && !arrived && out)
        refusal = pick("Type the check-in time first", "اكتب وقت الدخول أولاً");
    // Compared only when both fields are filled. Equal times pass: 08:00 and 08:00 is accepted.
    if (!refusal && in && out && *out < *in)
        refusal = pick("The check-out time is before the check-in time", "وقت الخروج قبل وقت الدخول");
    if (refusal) {
        error_->setText(*refusal);
        error_->show();
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    times_ = {};
    // With 08:05:42 stored, an untouched field leaves checkIn unset and typing 08:10 sets it.
    // Without a counted arrival, whatever was typed is new.
    if (in && (!arrived || minuteOf(record_->checkInTime) != in)) times_.checkIn = in;
    // An absent or missing record has no check-out to compare with, so a typed time is taken as it
    // is. The missing record is tested before record_ is read.
    if (out && (absent || !record_ || minuteOf(record_->checkOutTime) != out)) times_.checkOut = out;
    QDialog::accept();
}

}  // namespace orvo
