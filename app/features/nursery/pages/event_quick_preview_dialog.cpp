/*
 * Shows one event on one date: a header with hours, place and head count, then a row per linked
 * subject with buttons to mark it present or absent. load and setAttendance hand their database
 * work to runStudentsJob, whose callbacks update the members and then call render or load. Rows
 * are not edited in place: render rebuilds them from subjects_, records_, names_ and updating_.
 * occurs_ is worked out once, at construction, and blocks marking on a date outside the event's
 * schedule.
 */
#include "app/features/nursery/pages/event_quick_preview_dialog.h"
#include "app/features/nursery/pages/spinner_page.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/student_name_reader.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/calendar_locale.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Knows the same three words as statusIcon. Other text, such as the "pending" that status gives
// for a missing record, takes the hint colour.
QColor statusColor(const QString& status)
{
    if (status == QLatin1String("present")) return appColors().success;
    if (status == QLatin1String("absent")) return appColors().error;
    if (status == QLatin1String("late")) return appColors().warning;
    return appColors().textHint;
}

char16_t statusIcon(const QString& status)
{
    if (status == QLatin1String("present")) return 0xe86c;
    if (status == QLatin1String("absent")) return 0xe5c9;
    if (status == QLatin1String("late")) return 0xe8b5;
    return 0xe836;
}

QString hhmm(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm")); }

QColor headerColour(const AttendanceEvent& event)
{
    if (event.color) {
        bool ok = false;
        // Drops the first character and reads the rest as hex: "#2E7D32" becomes 0x2E7D32 and then
        // 0xFF2E7D32. An empty or unreadable text fails the parse and leaves the theme's primary
        // colour.
        const uint rgb = event.color->mid(1).toUInt(&ok, 16);
        if (ok) return QColor::fromRgb(0xFF000000u | rgb);
    }
    return AppTheme::current().scheme.primary;
}

// The look follows `active` as passed, not the checked state, so a click alone does not restyle
// the button; the next render builds a fresh one from the new status.
QToolButton* markButton(QWidget* parent, char16_t icon, const QColor& colour, bool active, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setFixedSize(32, 32);
    b->setToolTip(tip);
    b->setIcon(MaterialIcons::icon(icon, active ? QColor(Qt::white) : appColors().textHint, 18));
    b->setCheckable(true);
    b->setChecked(active);
    b->setStyleSheet(active ? QStringLiteral("QToolButton{background:%1;border-radius:6px;border:none;}").arg(colour.name())
                            : QStringLiteral("QToolButton{background:%1;border-radius:6px;border:1px solid %2;}")
                                  .arg(appColors().surfaceVariant.name(), appColors().border.name()));
    return b;
}

}  // namespace

EventQuickPreviewDialog::EventQuickPreviewDialog(AttendanceEvent event, QDateTime date, Options options, QWidget* parent)
    : QDialog(parent), event_(std::move(event)), date_(std::move(date)), options_(std::move(options))
{
    // Filled in before the first load, since the jobs call it without testing it.
    if (!options_.workerDatabase) options_.workerDatabase = &AppDatabase::openForWorker;
    // pick needs english_ while the header and body are built, and the banner and rows need
    // occurs_, so both are set before the first widget.
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    occurs_ = AttendanceEventService::occursOn(event_, date_.date());
    setObjectName(QStringLiteral("eventQuickPreview"));
    setWindowTitle(event_.name);
    setMaximumSize(450, 600);
    resize(440, 520);
    const QColor colour = headerColour(event_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(buildHeader(colour));
    if (!occurs_) {
        auto* banner = new QLabel(pick("This date is not a scheduled occurrence for this event", "هذا التاريخ ليس موعداً مجدولاً لهذه الفعالية"), this);
        banner->setObjectName(QStringLiteral("invalidDateBanner"));
        banner->setWordWrap(true);
        banner->setStyleSheet(QStringLiteral("background:%1;color:%2;padding:6px;border-radius:6px;")
                                  .arg(appColors().warningBackground.name(), appColors().warningDark.name()));
        column->addWidget(banner);
    }

    column->addWidget(buildBody(), 1);

    auto* footer = new QHBoxLayout;
    auto* editButton = new QPushButton(MaterialIcons::icon(0xe3c9, AppTheme::current().scheme.primary, 18),
                                       pick("Edit", "تعديل"), this);
    editButton->setObjectName(QStringLiteral("previewEdit"));
    editButton->setProperty("variant", QStringLiteral("outlined"));
    auto* go = new QPushButton(MaterialIcons::icon(0xe89e, AppTheme::current().scheme.onPrimary, 18),
                               pick("Go to Event Page", "الذهاب إلى صفحة الفعالية"), this);
    go->setObjectName(QStringLiteral("goToEventPage"));
    go->setDefault(true);
    connect(editButton, &QPushButton::clicked, this, &EventQuickPreviewDialog::edit);
    connect(go, &QPushButton::clicked, this, &EventQuickPreviewDialog::goToEventPage);
    footer->addWidget(editButton);
    footer->addWidget(go, 1);
    column->addLayout(footer);
    // Comes after buildHeader and buildBody, as it uses info_, body_ and rows_. This pass fills
    // the header from the event itself; load then brings the subjects.
    render();
    load();
}

QWidget* EventQuickPreviewDialog::buildHeader(const QColor& colour)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("previewHeader"));
    // The id selector keeps the background on the header alone; without it the child widgets would
    // take the style too. An alpha of 30 out of 255 is about 12 percent of the colour.
    header->setStyleSheet(QStringLiteral("#previewHeader{background:rgba(%1,%2,%3,30);border-radius:8px;}")
                              .arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    auto* headerColumn = new QVBoxLayout(header);
    auto* top = new QHBoxLayout;
    auto* bar = new QWidget(header);
    bar->setFixedSize(4, 40);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(colour.name()));
    top->addWidget(bar);
    auto* titles = new QVBoxLayout;
    auto* name = new QLabel(event_.name, header);
    name->setTextFormat(Qt::PlainText);  // typed names, here and in the rows, never markup
    QFont f = name->font();
    f.setPointSize(12);
    f.setWeight(QFont::Bold);
    name->setFont(f);
    name->setAlignment(leading());
    titles->addWidget(name);
    titles->addWidget(new QLabel(cardDay(english_, date_.date(), QStringLiteral("dddd, MMM d, yyyy")), header));
    top->addLayout(titles, 1);
    top->addWidget(closeCross(this, header, AppTheme::current().scheme.onSurface, QString(), pick("Close", "إغلاق")));
    headerColumn->addLayout(top);
    info_ = new QWidget(header);
    info_->setObjectName(QStringLiteral("previewInfo"));
    new FlowLayout(info_, 12);
    headerColumn->addWidget(info_);
    return header;
}

QWidget* EventQuickPreviewDialog::buildBody()
{
    // render picks pages by number, so the order of adding them matters: 0 is the spinner, 1 the
    // empty notice, 2 the list.
    body_ = new QStackedWidget(this);
    addSpinnerPage(body_, 32)->setObjectName(QStringLiteral("previewLoading"));
    auto* empty = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* noneSymbol = new QLabel(empty);
    noneSymbol->setPixmap(MaterialIcons::icon(0xe510, appColors().textHint, 48).pixmap(48, 48));
    emptyColumn->addWidget(noneSymbol, 0, Qt::AlignHCenter);
    auto* none = new QLabel(pick("No subjects linked to this event", "لا يوجد مشتركون مرتبطون بهذه الفعالية"), empty);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto* add = new QPushButton(MaterialIcons::icon(0xe145, AppTheme::current().scheme.primary, 18),
                                pick("Add Subjects", "إضافة مشتركين"), empty);
    add->setObjectName(QStringLiteral("addSubjects"));
    add->setProperty("variant", QStringLiteral("text"));
    connect(add, &QPushButton::clicked, this, &EventQuickPreviewDialog::goToEventPage);
    emptyColumn->addWidget(add, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    body_->addWidget(empty);
    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Up and down only: the rows fit the width, so each one's Present and
    // Absent stay in view whatever the length of a name.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsHost_ = new QWidget(scroll);
    rows_ = new QVBoxLayout(rowsHost_);
    rows_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rowsHost_);
    body_->addWidget(scroll);
    return body_;
}

// Gives the hours for the weekday of `date`, 1 for Monday to 7 for Sunday, as they may differ from
// day to day. When one side is missing a question mark takes its place, as in "08:00 - ?". The
// words are English in both languages; renderInfo translates "All day" afterwards.
QString EventQuickPreviewDialog::timeRange(const AttendanceEvent& event, QDate date)
{
    if (!event.timeConstraint) return QStringLiteral("All day");
    const int weekday = date.dayOfWeek();
    const std::optional<QDateTime> start = event.timeConstraint->getStartTimeForDay(weekday);
    const std::optional<QDateTime> end = event.timeConstraint->getEndTimeForDay(weekday);
    if (!start && !end) return QStringLiteral("All day");
    return (start ? hhmm(*start) : QStringLiteral("?")) + QStringLiteral(" - ") + (end ? hhmm(*end) : QStringLiteral("?"));
}

// Gathers what the list needs and touches no member, so the job in load can call it without the
// dialog. An exception from a service passes on to that job's catch.
EventQuickPreviewDialog::Load EventQuickPreviewDialog::read(AppDatabase& db, qint64 eventId, const QDateTime& date)
{
    Load load;
    load.subjects = AttendanceSubjectService(db).getSubjectsForEvent(eventId);
    // The first record returned for a subject wins; later ones for the same subject are left out.
    for (const AttendanceRecord& r : GenericAttendanceService(db).getAttendanceForEvent(eventId, date))
        if (!load.records.contains(r.subjectId)) load.records.insert(r.subjectId, r);
    // A subject without a student has no name to look up here, and rowTitle falls back to its
    // displayName.
    std::vector<qint64> students;
    for (const AttendanceSubject& s : load.subjects)
        if (s.studentId) students.push_back(*s.studentId);
    load.names = StudentNameReader::read(db, students);
    // Set last, so a load counts as good only when all the reads above came through.
    load.ok = true;
    return load;
}

void EventQuickPreviewDialog::load()
{
    // An event without an id cannot be looked up, so the dialog skips the job and leaves the
    // spinner page.
    if (!event_.id) {
        loading_ = false;
        return render();
    }
    // A count and not a flag, as a load can overlap with marks for several subjects.
    ++busy_;
    // The job gets copies of the opener, the id and the date and no `this`, so it does not depend
    // on the dialog's members while it runs.
    runStudentsJob(this, [open = options_.workerDatabase, id = *event_.id, date = date_] {
        try {
            const std::unique_ptr<AppDatabase> db = open();
            return read(*db, id, date);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading the event preview"), error);
            return Load{};
        }
    }, [this](Load load) {
        --busy_;
        loading_ = false;
        // A failed load keeps what was shown before.
        if (load.ok) {
            subjects_ = std::move(load.subjects);
            records_ = std::move(load.records);
            // Names are merged, not replaced: one read earlier stays when a later load lacks it.
            for (auto it = load.names.cbegin(); it != load.names.cend(); ++it) names_.insert(it.key(), it.value());
        }
        render();
    });
}

void EventQuickPreviewDialog::setAttendance(qint64 subjectId, const QString& target)
{
    // Refuses a date off the schedule, an event without an id, and a second mark for a subject
    // whose first is still running. Other subjects can be marked meanwhile.
    if (!occurs_ || updating_.value(subjectId) || !event_.id) return;
    // The flag goes up before render, so the rebuilt row shows the spinner and has both buttons
    // disabled.
    updating_.insert(subjectId, true);
    ++busy_;
    render();
    struct Outcome {
        bool ok = false;
        QString error;
    };
    runStudentsJob(this, [open = options_.workerDatabase, id = *event_.id, subjectId, target, date = date_] {
        Outcome out;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            GenericAttendanceService service(*db);
            // "present" checks in; any other target marks absent.
            if (target == QLatin1String("present"))
                service.checkIn(id, subjectId, date);
            else
                service.markAbsent(id, subjectId, date);
            out.ok = true;
        } catch (const std::exception& error) {
            out.error = QString::fromUtf8(error.what());
        }
        return out;
    }, [this, subjectId](Outcome out) {
        --busy_;
        // Cleared on failure as well, or the row would stay locked.
        updating_.insert(subjectId, false);
        if (!out.ok) {
            EnhancedSnackBar::showError(this, pick("Error updating attendance: ", "خطأ في تحديث الحضور: ") + out.error);
            return render();
        }
        // The new status is read back from the database, not set here. This path does not render
        // by itself, so the spinner normally stays until load's callback draws the new record.
        load();
    });
}

// A present subject is asked about becoming absent; every other status, "late" included, leads to
// a check-in. Nothing is written until the question is accepted.
void EventQuickPreviewDialog::toggleAttendance(qint64 subjectId)
{
    const bool present = status(subjectId) == QLatin1String("present");
    const QString name = rowTitle(subjectId);
    const auto it = records_.constFind(subjectId);
    QString question;
    if (present) {
        question = pick("Mark %1 absent?", "هل تريد تسجيل غياب %1؟").arg(name);
        // The time is filled into its own sentence before the two are joined, so a "%1" typed in a
        // name is not taken for its place.
        if (it != records_.cend() && it->checkInTime)
            question += QLatin1Char(' ') + pick("The check-in at %1 is kept in the record's notes.",
                                                "يُحفظ وقت الدخول %1 في ملاحظات السجل.")
                                               .arg(hhmm(*it->checkInTime));
    } else {
        question = pick("Check %1 in now?", "هل تريد تسجيل حضور %1 الآن؟").arg(name);
    }
    const QString action = present ? pick("Mark Absent", "تسجيل غياب") : pick("Check In", "تسجيل حضور");
    // ask can run a nested event loop, in which the dialog may be destroyed, so the guarded
    // pointer is tested before a member is used again.
    QPointer<EventQuickPreviewDialog> self(this);
    if (!ask(pick("Attendance", "الحضور"), question, action) || !self) return;
    setAttendance(subjectId, present ? QStringLiteral("absent") : QStringLiteral("present"));
}

bool EventQuickPreviewDialog::ask(const QString& title, const QString& body, const QString& label)
{
    // A confirm callback in the options answers in place of the message box.
    if (options_.confirm) return options_.confirm(title, body, label);
    QMessageBox box(QMessageBox::NoIcon, title, body, QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);  // the question names the person as typed
    box.addButton(pick("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(label, QMessageBox::AcceptRole);
    box.exec();
    // Cancelling or closing the box counts as a no, since only the accepting button gives true.
    return box.clickedButton() == yes;
}

// buildRow installs this filter on each row and stores the "subjectId" property there, so a left
// release on a row asks about its subject. The event is consumed, as the toggle may already have
// replaced the row.
bool EventQuickPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant id = watched->property("subjectId");
        if (id.isValid()) {
            toggleAttendance(id.toLongLong());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EventQuickPreviewDialog::goToEventPage()
{
    // Closes the dialog first, so the callback can open a page or another dialog without this one
    // in front. edit keeps the same order.
    accept();
    if (options_.onGoToEventPage) options_.onGoToEventPage();
}

void EventQuickPreviewDialog::edit()
{
    accept();
    if (options_.onEdit) options_.onEdit();
}

Qt::Alignment EventQuickPreviewDialog::leading() const
{
    // A Latin name on an Arabic page still starts at the right.
    return (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
}

QString EventQuickPreviewDialog::pick(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// The pointer leads into subjects_ and holds only until load's callback replaces that vector, so
// it must not be kept. An unknown id gives null.
const AttendanceSubject* EventQuickPreviewDialog::subjectOf(qint64 id) const
{
    for (const AttendanceSubject& s : subjects_)
        if (s.id == id) return &s;
    return nullptr;
}

// A subject without a record reads as "pending", so a day with no marks still gives each row a
// status.
QString EventQuickPreviewDialog::status(qint64 subjectId) const
{
    const auto it = records_.find(subjectId);
    return it == records_.end() ? QStringLiteral("pending") : it->status;
}

// The student's name from names_ comes first; displayName serves where there is no student or no
// name was found. An unknown id gives an empty text.
QString EventQuickPreviewDialog::rowTitle(qint64 subjectId) const
{
    const AttendanceSubject* s = subjectOf(subjectId);
    if (!s) return {};
    if (s->studentId && names_.contains(*s->studentId)) return names_.value(*s->studentId);
    return s->displayName();
}

QString EventQuickPreviewDialog::rowSubtitle(qint64 subjectId) const
{
    const AttendanceSubject* s = subjectOf(subjectId);
    if (!s) return {};
    QStringList lines;
    // Uses the same test as rowTitle, so the parent is named under the student's own name and not
    // under a displayName.
    if (s->studentId && names_.contains(*s->studentId) && s->individualContact)
        lines << pick("Parent: ", "ولي الأمر: ") + s->individualContact->name;
    // The times on a line of their own: after the parent's name the check-out was cut off.
    QStringList times;
    const bool rtl = !english_;
    const auto it = records_.find(subjectId);
    if (it != records_.end() && it->status != QLatin1String("pending") && it->checkInTime)
        times << pick("Checked in at ", "سجّل حضوره في ") + figureInLine(hhmm(*it->checkInTime), rtl);
    // A check-out taken on the attendance screen shows here too.
    if (it != records_.end() && it->status != QLatin1String("pending") && it->checkOutTime)
        times << pick("Checked out at ", "سجّل خروجه في ") + figureInLine(hhmm(*it->checkOutTime), rtl);
    // Both times share one line, as in "Checked in at 08:05 · Checked out at 12:30". With neither
    // times nor parent the result is empty, and buildRow adds no label.
    if (!times.isEmpty()) lines << times.join(QStringLiteral(" \u00B7 "));
    return lines.join(QLatin1Char('\n'));
}

// Finds the button by the object name buildRow gave it, and gives null while the subject has no
// row.
QToolButton* EventQuickPreviewDialog::presentButton(qint64 subjectId) const
{
    return rowsHost_->findChild<QToolButton*>(QStringLiteral("present_%1").arg(subjectId));
}

QToolButton* EventQuickPreviewDialog::absentButton(qint64 subjectId) const
{
    return rowsHost_->findChild<QToolButton*>(QStringLiteral("absent_%1").arg(subjectId));
}

QString EventQuickPreviewDialog::infoText() const { return infoTexts_.join(QStringLiteral("  \u2022  ")); }

// Builds the row from the current status and updating_ flag. It is not refreshed later, so a
// change shows only after the next render.
QWidget* EventQuickPreviewDialog::buildRow(const AttendanceSubject& subject)
{
    const QString st = status(subject.id);
    const bool busy = updating_.value(subject.id);
    auto* row = new QWidget(rowsHost_);
    row->setObjectName(QStringLiteral("row_%1").arg(subject.id));
    row->setProperty("subjectId", subject.id);
    row->setCursor(occurs_ && !busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
    row->installEventFilter(this);
    auto* line = new QHBoxLayout(row);
    auto* mark = new QLabel(row);
    mark->setFixedSize(32, 32);
    mark->setAlignment(Qt::AlignCenter);
    const QColor colour = statusColor(st);
    mark->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,30);border-radius:16px;").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    if (busy) {
        auto* ring = new QVBoxLayout(mark);
        ring->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new BusySpinner(18, mark);
        spinner->setColor(colour);
        ring->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        mark->setPixmap(MaterialIcons::icon(statusIcon(st), colour, 20).pixmap(20, 20));
    }
    line->addWidget(mark);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(rowTitle(subject.id), row);
    title->setObjectName(QStringLiteral("title_%1").arg(subject.id));
    title->setTextFormat(Qt::PlainText);
    // A long name wraps in the room left beside the buttons; it never widens the row.
    title->setWordWrap(true);
    // Ignored drops the label's own width wish; with Preferred, one long word could still push the
    // buttons out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setAlignment(leading());
    texts->addWidget(title);
    const QString sub = rowSubtitle(subject.id);
    if (!sub.isEmpty()) {
        auto* subtitle = new QLabel(sub, row);
        subtitle->setObjectName(QStringLiteral("subtitle_%1").arg(subject.id));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);  // a narrow window wraps the times rather than cut them
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(appColors().textSecondary.name()));
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    QToolButton* present = markButton(row, 0xe5ca, appColors().success, st == QLatin1String("present"), pick("Present", "حاضر"));
    present->setObjectName(QStringLiteral("present_%1").arg(subject.id));
    // A pending subject has both buttons enabled, a present one only Absent, an absent one only
    // Present. During a save, or off the schedule, neither can be pressed.
    present->setEnabled(occurs_ && !busy && st != QLatin1String("present"));
    QToolButton* absent = markButton(row, 0xe5cd, appColors().error, st == QLatin1String("absent"), pick("Absent", "غائب"));
    absent->setObjectName(QStringLiteral("absent_%1").arg(subject.id));
    absent->setEnabled(occurs_ && !busy && st != QLatin1String("absent"));
    // The lambdas keep the id by value, as `subject` refers into subjects_, which a load replaces.
    const qint64 id = subject.id;
    connect(present, &QToolButton::clicked, this, [this, id] { setAttendance(id, QStringLiteral("present")); });
    connect(absent, &QToolButton::clicked, this, [this, id] {
        // Absent over an arrival is the one mark that takes a time away: asked.
        const auto it = records_.constFind(id);
        // toggleAttendance asks before it marks; a record without a check-in time has nothing to
        // lose and is marked at once.
        if (status(id) == QLatin1String("present") && it != records_.cend() && it->checkInTime) return toggleAttendance(id);
        setAttendance(id, QStringLiteral("absent"));
    });
    line->addWidget(present);
    line->addWidget(absent);
    return row;
}

void EventQuickPreviewDialog::renderInfo()
{
    // The hours, the place and the head count, each after its symbol.
    QString hours = timeRange(event_, date_.date());
    // Matches timeRange's exact English text, so the two must change together. Hour ranges need no
    // translation.
    if (!english_ && hours == QLatin1String("All day")) hours = pick("All day", "طوال اليوم");
    std::vector<std::pair<char16_t, QString>> items{{0xe8b5, hours}};
    if (event_.location && event_.location->name && !event_.location->name->isEmpty())
        items.emplace_back(0xe55f, *event_.location->name);
    // Linked subjects over capacity: 12 linked with room for 20 read "12/20".
    if (event_.capacity) items.emplace_back(0xe7fb, QStringLiteral("%1/%2").arg(subjects_.size()).arg(*event_.capacity));
    QLayout* flow = info_->layout();
    // The chips are deleted at once, unlike the rows, because they hold only labels and none of
    // them can be the caller.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    infoTexts_.clear();
    const QColor ink = appColors().textSecondary;
    for (const auto& [icon, text] : items) {
        auto* chip = new QWidget(info_);
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto* symbol = new QLabel(chip);
        symbol->setPixmap(MaterialIcons::icon(icon, ink, 16).pixmap(16, 16));
        line->addWidget(symbol);
        auto* label = new QLabel(text, chip);
        label->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
        line->addWidget(label);
        flow->addWidget(chip);
        // A widget made under a visible parent starts hidden, so it is shown by hand; the rows in
        // render need the same.
        chip->show();
        infoTexts_ << text;
    }
}

// loading_ is tested before the empty list, so subjects that have not been read yet are not
// reported as none linked. The header is refreshed in each case.
void EventQuickPreviewDialog::render()
{
    renderInfo();
    if (loading_) return body_->setCurrentIndex(0);
    if (subjects_.empty()) return body_->setCurrentIndex(1);
    // takeAt also yields the stretch added at the end, which has no widget and is only deleted as
    // an item.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // Off the host first, so the new rows' buttons are the only ones found;
        // deleted later, since a row's own button may be the caller.
        if (QWidget* old = item->widget()) {
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    for (std::size_t i = 0; i < subjects_.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(rowsHost_);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color:%1;").arg(appColors().divider.name()));
            rows_->addWidget(divider);
            divider->show();
        }
        QWidget* row = buildRow(subjects_[i]);
        rows_->addWidget(row);
        row->show();
    }
    // The stretch takes up spare height, so a short list stays together at the top.
    rows_->addStretch(1);
    body_->setCurrentIndex(2);
}

}  // namespace orvo
