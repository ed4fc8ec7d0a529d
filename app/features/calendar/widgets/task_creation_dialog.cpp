/*
 * Runs the task form: it fits the layout to the width, keeps the shown texts in step with the
 * choices, checks them and stores the result. Handlers change the members and call refresh(),
 * which derives the visible state from them. createTask() validates and calls store(), which
 * writes a plain task at once or hands a series to a worker thread. For a series the dialog stays
 * open with storing_ set until seriesStored() runs; that call either accepts the dialog or shows
 * the error and lets the user try again. The stored task is left in result_ before the dialog
 * accepts.
 */
#include "app/features/calendar/widgets/task_creation_dialog.h"

#include "app/widgets/deferred_delete.h"
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_schedule.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_cards.h"
#include "app/features/calendar/widgets/task_creation_dialog_parts.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/utils/while_alive.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace orvo {

// Reacts to the resizing of three containers and passes the event on, so they still lay themselves
// out. The casts are unchecked: each of the three must keep a QBoxLayout as its layout.
bool TaskCreationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (repeatTileClicked(watched, event)) return true;
    if (event->type() == QEvent::Resize && (watched == lists_ || watched == footer_ || watched == scheduleRow_)) {
        auto* box = static_cast<QBoxLayout*>(static_cast<QWidget*>(watched)->layout());
        if (watched == scheduleRow_) {
            const bool row = scheduleRow_->width() >= 400;
            box->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
            // The stretches share out the width in a row. Stacked they go back to 0, or the same
            // factors would divide the height between the two cards.
            box->setStretch(0, row ? 1 : 0);
            box->setStretch(1, row ? 1 : 0);
            layStartCard(row);
        } else if (watched == lists_) {
            // Priority and category side by side from 400 pixels, else stacked.
            box->setDirection(lists_->width() >= 400 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        } else {
            // One row (a third and two thirds) from 300 pixels; narrower,
            // "Create Task" stands above "Cancel".
            const bool row = footer_->width() >= 300;
            // "Cancel" is the first item and "Create Task" the second, so BottomToTop puts "Create
            // Task" on top without moving the widgets. In a row the stretches 1 and 2 give them a
            // third and two thirds.
            box->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
            box->setStretch(0, row ? 1 : 0);
            box->setStretch(1, row ? 2 : 0);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A host 600 wide gives 600, one 601 wide gives 520. Without a host the width QDialog works out
// stays.
QSize TaskCreationDialog::sizeHint() const
{
    QSize hint = QDialog::sizeHint();
    // 520 wide on a window wider than 600, else the window's width.
    if (const QWidget* host = BottomSheetPlace::hostOf(this)) hint.setWidth(host->width() > 600 ? 520 : host->width());
    return hint;
}

// Takes the scroll area's own hint out of the layout's height and puts its content's in. With a
// layout of 500, a scroll area of 200 and content of 700 the result is 500 - 200 + 700 = 1000.
int TaskCreationDialog::contentHeight() const
{
    // The whole form, unscrolled: the shared placement keeps it within nine tenths of the window.
    return layout()->sizeHint().height() - scroll_->sizeHint().height() + scroll_->widget()->sizeHint().height();
}

// Writes the members out to the widgets and changes no choice itself, so a handler has to set its
// members first and call this last.
void TaskCreationDialog::refresh()
{
    dateChip_->setText(QStringLiteral("%1/%2/%3").arg(start_.date().day()).arg(start_.date().month()).arg(start_.date().year()));
    customBox_->setVisible(customDuration_);
    total_->setText(arabic_ ? QStringLiteral("الإجمالي: %1 دقيقة").arg(durationMinutes_)
                            : QStringLiteral("Total: %1 minutes").arg(durationMinutes_));
    repeatState_->setText(periodic_ ? t("ON", "مفعل") : t("OFF", "معطل"));
    repeatState_->setStyleSheet(QStringLiteral("font-size:12px;color:%1;")
                                    .arg(periodic_ ? AppTheme::current().scheme.primary.name()
                                                   : AppTheme::current().colors.textSecondary.name()));
    repeatIcon_->setPixmap(MaterialIcons::pixmap(0xe040, periodic_ ? AppTheme::current().scheme.primary : task_form::kMuted, 18));
    repeatBox_->setVisible(periodic_);
    dayRow_->setVisible(frequency_ == QLatin1String("custom_days"));
    // The count field and the date range exclude each other. The count is hidden through its
    // parent, so whatever shares that parent goes with it.
    count_->parentWidget()->setVisible(!useEndDate_);
    rangeBox_->setVisible(useEndDate_);
    // Custom days have no step to count by: the weekday walk the series is stored from counts them.
    const int n = frequency_ == QLatin1String("custom_days")
                      ? int(TaskSchedule::weekdayOccurrences(start_, endDate_, std::nullopt,
                                                             std::vector<int>(days_.begin(), days_.end()))
                                .size())
                      : TaskSchedule::calculateOccurrences(start_, endDate_, frequency_);
    // A range past the largest series says so before "Create Task" refuses it.
    willCreate_->setText(n > TaskSchedule::kMaxSeriesTasks ? seriesLimitText()
                         : arabic_                         ? QStringLiteral("سيتم إنشاء %1 مهمة").arg(n)
                                                           : QStringLiteral("Will create %1 tasks").arg(n));
}

void TaskCreationDialog::showMessage(const QString& text, const QColor& colour, int millis)
{
    lastMessage_ = text;
    EnhancedSnackBar::showCustom(this, colour, QIcon(), text, {}, {}, std::chrono::milliseconds(millis));
}

// Seconds are cut from the candidate and from the present alike, so the current minute can still
// be chosen: at 10:15:40 a start of 10:15 passes and 10:14 is refused.
void TaskCreationDialog::setStart(const QDateTime& candidate)
{
    const QDateTime at(candidate.date(), QTime(candidate.time().hour(), candidate.time().minute()));
    // Leaving the field unchanged is no choice of a time: no word about it.
    if (at == start_) return;
    const QDateTime now = QDateTime::currentDateTime();
    if (at < QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))) {
        showMessage(t("Please select a future time.", "يرجى اختيار وقت في المستقبل."), task_form::kFormError, 2000);
        // start_ has not changed yet, so it still holds the last accepted time to put back into
        // both fields.
        startDate_->setDate(start_.date());
        startTime_->setTime(start_.time());
        return;
    }
    start_ = at;
    refresh();
}

// Item data above 0 is a preset length in minutes. Anything else, including an item without data,
// which reads as 0, opens the custom fields.
void TaskCreationDialog::chooseDuration(int index)
{
    const int value = duration_->itemData(index).toInt();
    if (value > 0) {
        customDuration_ = false;
        durationMinutes_ = value;
    } else {
        customDuration_ = true;
        // Filling the fields recomputes the same duration from them.
        const int keep = durationMinutes_;
        // A duration of 90 fills in 1 and 30. Setting the hours can trigger a recalculation while
        // the minutes field still has its old text, so the value is copied beforehand and written
        // back after both fields are set.
        hours_->setText(QString::number(keep / 60));
        minutes_->setText(QString::number(keep % 60));
        durationMinutes_ = keep;
    }
    refresh();
}

void TaskCreationDialog::pickAttachments()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this);
    if (paths.isEmpty()) return;
    try {
        // The files are read before any is added, so if reading throws, the attachments already on
        // the form stay as they were and none of this batch joins them.
        const std::vector<AttachmentData> files = TaskAttachments::readFiles(paths);
        if (files.empty()) return;
        addAttachments(files);
        showMessage(arabic_ ? QStringLiteral("تمت إضافة %1 مرفق").arg(files.size())
                            : QStringLiteral("Added %1 attachment(s)").arg(files.size()),
                    task_form::kFormSuccess, 2000);
    } catch (const std::exception& e) {
        showMessage(t("Error picking files: ", "خطأ في اختيار الملفات: ") + QString::fromUtf8(e.what()), task_form::kFormError);
    }
}

void TaskCreationDialog::addAttachments(const std::vector<AttachmentData>& files)
{
    attachments_.insert(attachments_.end(), files.begin(), files.end());
    rebuildAttachmentChips();
}

// Builds the chips anew from attachments_ after each change instead of editing the row, because
// each remove button knows its file only by position.
void TaskCreationDialog::rebuildAttachmentChips()
{
    auto* layout = static_cast<QHBoxLayout*>(chips_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The rebuild can run inside the clicked signal of a button on one of these chips, so the
        // chip is not deleted on the spot. The layout item belongs to the caller after takeAt()
        // and is freed here.
        deleteAfterSignal(item->widget());
        delete item;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < attachments_.size(); ++i) {
        auto* chip = new QFrame;
        chip->setObjectName(QStringLiteral("attachmentChip"));
        chip->setStyleSheet(QStringLiteral("QFrame#attachmentChip{background:rgba(33,150,243,26);border-radius:12px;}"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setToolTip(plainToolTip(attachments_[i].name));
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(8, 2, 4, 2);
        h->setSpacing(4);
        auto* icon = new QLabel;
        icon->setPixmap(MaterialIcons::pixmap(TaskAttachments::glyphFor(attachments_[i].type), task_form::kPrimary, 16));
        h->addWidget(icon);
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("attachmentName"));
        name->setText(name->fontMetrics().elidedText(attachments_[i].name, Qt::ElideRight, 80));
        h->addWidget(name);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeAttachment"));
        remove->setAutoRaise(true);
        remove->setIcon(MaterialIcons::icon(MaterialIcons::close, task_form::kFormError));
        remove->setIconSize(QSize(14, 14));
        // The captured position is right only until the list changes. With three files, removing
        // number 1 moves number 2 into its place; the rebuild then gives that file a button that
        // captures 1.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            attachments_.erase(attachments_.begin() + qsizetype(i));
            rebuildAttachmentChips();
        });
        h->addWidget(remove);
        layout->addWidget(chip);
    }
    // Takes up the spare width, so that a few chips stay together at the start of the row.
    layout->addStretch(1);
    const bool any = !attachments_.empty();
    // Room for the chips and, under them, the sideways scroll bar: a fixed
    // height let the bar take the chips' bottom edge.
    auto* scroll = static_cast<QScrollArea*>(chips_->parentWidget()->parentWidget());
    // The scroll area is reached as the parent of the viewport that holds chips_, so chips_ must
    // remain its direct content. The height never falls below 44: a row of 28 with a bar of 12
    // gives 44, a row of 36 gives 48.
    scroll->setFixedHeight(std::max(44, layout->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height()));
    scroll->setVisible(any);
    noAttachments_->setVisible(!any);
    clip_->setIcon(MaterialIcons::icon(0xe226, any ? task_form::kPrimary : task_form::kMuted));
}

// Copies the form into a new task. Each call generates a fresh id, so a caller that needs the same
// task twice has to keep the returned one.
Task TaskCreationDialog::baseTask() const
{
    Task task;
    task.id = TaskService::generateTaskId();
    task.title = title_->text().trimmed();
    task.description = description_->toPlainText().trimmed();
    task.dateTime = start_;
    task.color = color_;
    task.priority = priority_;
    task.category = category_;
    task.durationMinutes = durationMinutes_;
    task.calendarId = calendarId_;
    task.assignedContacts = assignees_->selectedContacts();
    task.assignedStudentId = assignees_->selectedStudentId();
    if (!attachments_.empty()) {
        // Three parallel lists: entry i of each describes the same file, so they must be filled
        // together and in one order. Without attachments the task's fields keep their defaults.
        QStringList names, data, types;
        for (const AttachmentData& a : attachments_) {
            names << a.name;
            data << a.data;
            types << a.type;
        }
        task.attachmentNames = names;
        task.attachmentData = data;
        task.attachmentTypes = types;
    }
    return task;
}

// True means that the task is stored or that a series is on its way to the worker; only result_
// and the dialog's acceptance tell that a series was stored. The checks run from the title to the
// series size, and the first that fails shows its message and leaves the form open.
bool TaskCreationDialog::createTask()
{
    const bool noTitle = title_->text().trimmed().isEmpty();
    // Set on every attempt, so an error shown by an earlier press disappears once there is a
    // title.
    titleError_->setVisible(noTitle);
    if (noTitle) {
        // Bring the refused field into view and give it the keyboard.
        auto* toTop = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
        toTop->setDuration(500);
        toTop->setEasingCurve(QEasingCurve::InOutCubic);
        toTop->setEndValue(0);
        toTop->start(QAbstractAnimation::DeleteWhenStopped);
        title_->setFocus();
        showMessage(t("Please fill in all required fields to create the task.",
                      "يرجى ملء جميع الحقول المطلوبة لإنشاء المهمة."),
                    task_form::kFormError);
        return false;
    }
    // setStart() has checked the time already, but the form may have stood open long enough since
    // for the chosen start to pass.
    if (start_ < QDateTime::currentDateTime()) {
        showMessage(t("Cannot schedule tasks in the past. Please select a future time.",
                      "لا يمكن جدولة المهام في الماضي. يرجى اختيار وقت مستقبلي."),
                    task_form::kFormError);
        return false;
    }
    const bool series = makesSeries();
    if (series && frequency_ == QLatin1String("custom_days") && days_.empty()) {
        showMessage(t("Please select at least one day for recurring tasks.",
                      "يرجى اختيار يوم واحد على الأقل للمهام المتكررة."),
                    task_form::kFormWarning);
        return false;
    }
    if (series && seriesSize() > TaskSchedule::kMaxSeriesTasks) {
        showMessage(seriesLimitText(), task_form::kFormError);
        return false;
    }
    // A second press while storing would store the task twice.
    create_->setEnabled(false);
    try {
        // Throws only for what happens on this thread. A failure inside the worker arrives later
        // through seriesStored().
        store();
    } catch (const std::exception& e) {
        create_->setEnabled(true);
        showMessage(t("Could not create the task: ", "تعذر إنشاء المهمة: ") + QString::fromUtf8(e.what()), task_form::kFormError);
        return false;
    }
    // The worker is still writing: the button stays disabled and the dialog open, and
    // seriesStored() finishes both.
    if (storing_) return true;
    create_->setEnabled(true);
    accept();
    return true;
}

// QDialog brings Escape here. While a series is being stored it is ignored, as the form must
// remain to report how the storing ended.
void TaskCreationDialog::reject()
{
    if (!storing_) QDialog::reject();
}

// With repeating on, a count of 1 still makes a plain task, while a date range counts as a series
// however few tasks fall in it.
bool TaskCreationDialog::makesSeries() const
{
    // The count field is hidden in Date Range mode: a 1 left in it from Count
    // mode would store one plain task under "Will create N tasks".
    return periodic_ && (useEndDate_ || occurrenceCount_ > 1);
}

// How many tasks the present choices would store, used for the limit and for the plan. For custom
// days the typed count is only passed to the weekday walk, and the size is the number of dates
// that it returns; for other frequencies the typed count is the size itself.
int TaskCreationDialog::seriesSize() const
{
    if (frequency_ == QLatin1String("custom_days"))
        return int(TaskSchedule::weekdayOccurrences(start_, useEndDate_ ? std::optional<QDateTime>(endDate_) : std::nullopt,
                                                    useEndDate_ ? std::nullopt : std::optional<int>(occurrenceCount_),
                                                    std::vector<int>(days_.begin(), days_.end()))
                       .size());
    return useEndDate_ ? TaskSchedule::calculateOccurrences(start_, endDate_, frequency_) : occurrenceCount_;
}

// Shared by refresh() and createTask(), so the hint under the range and the refusal read the same.
QString TaskCreationDialog::seriesLimitText() const
{
    return arabic_ ? QStringLiteral("تضم السلسلة %1 مهمة على الأكثر. اختر عدد تكرارات أقل أو تاريخ نهاية أقرب.")
                         .arg(TaskSchedule::kMaxSeriesTasks)
                   : QStringLiteral("A series holds at most %1 tasks. Choose fewer occurrences or an earlier end date.")
                         .arg(TaskSchedule::kMaxSeriesTasks);
}

void TaskCreationDialog::store()
{
    Task base = baseTask();
    if (!makesSeries()) {
        TaskService(db_).addTask(base);
        // Set after addTask() has returned, so a write that throws leaves no result behind.
        result_ = base;
        return;
    }
    storeSeriesOnWorker(std::move(base));
}

namespace {

// What a series' worker stores, copied off the form.
struct SeriesPlan {
    QString frequency;
    // Read only for the fixed frequencies. Custom days are stored from endDate or weeks, together
    // with days.
    int count = 0;
    std::optional<QDateTime> endDate;
    std::optional<int> weeks;
    std::vector<int> days;
};

}  // namespace

// Everything the worker needs is copied here on the UI thread. Its lambda captures the path, the
// task and the plan but not the form, whose widgets must not be touched from another thread.
void TaskCreationDialog::storeSeriesOnWorker(Task base)
{
    SeriesPlan plan;
    plan.frequency = frequency_;
    plan.count = seriesSize();
    // Exactly one of endDate and weeks is set, and that one ends the series.
    if (useEndDate_) plan.endDate = endDate_;
    else plan.weeks = occurrenceCount_;
    plan.days.assign(days_.begin(), days_.end());
    // Copied before base is moved into the worker, to become result_ later. Only the fixed
    // frequencies get the recurring marks; a custom days series keeps the plain task.
    Task first = base;
    if (plan.frequency != QLatin1String("custom_days")) {
        first.isRecurring = true;
        first.recurringOccurrences = plan.count;
    }
    // Set before the worker starts, because createTask() reads it as soon as store() returns to
    // tell a running series from a finished task.
    storing_ = true;
    create_->setText(t("Creating...", "جاري الإنشاء..."));
    // The worker's own connection: hundreds of rows held the window still.
    // One transaction there, so the series is in whole or not at all.
    auto future = QtConcurrent::run(orvo::workerPool(), [path = db_.connection().path(), base = std::move(base),
                                                         plan = std::move(plan)]() -> std::optional<QString> {
        // The outcome travels as a value: no text means success, otherwise the text is the error
        // to show. So the code that receives it needs no catch of its own for a failed write.
        try {
            const auto db = AppDatabase::open(path);
            TaskService service(*db);
            if (plan.frequency == QLatin1String("custom_days"))
                (void)service.createRecurringTasks(base, plan.endDate, plan.weeks, plan.days);
            else
                (void)service.createSeries(base, plan.frequency, plan.count, plan.endDate);
            db->connection().close();
            return std::nullopt;
        } catch (const std::exception& e) {
            AppLogger::e(QStringLiteral("Error creating a task series"), e);
            return QString::fromUtf8(e.what());
        }
    });
    whileAlive(this, std::move(future)).then([this, first](const std::optional<QString>& failure) {
        seriesStored(failure, first);
    });
}

// Runs after the worker has ended. storing_ is cleared first, so after a failure the form can be
// closed again or "Create Task" pressed once more with all input still in place.
void TaskCreationDialog::seriesStored(const std::optional<QString>& failure, const Task& first)
{
    storing_ = false;
    create_->setText(t("Create Task", "إنشاء المهمة"));
    create_->setEnabled(true);
    if (failure) {
        showMessage(t("Could not create the task: ", "تعذر إنشاء المهمة: ") + *failure, task_form::kFormError);
        return;
    }
    // Must come before accept(), since code that reacts to the dialog being accepted may read the
    // result at once.
    result_ = first;
    accept();
}

// A failed load does not stop the form: the cards are then built from an empty list. For contacts
// the user is told, for students the error goes to the log alone.
QWidget* TaskCreationDialog::buildAssignees()
{
    TaskAssignees source(db_);
    std::vector<Contact> contacts;
    try {
        contacts = source.allContacts();
    } catch (const std::exception& e) {
        showMessage(t("Failed to load contacts: ", "فشل في تحميل جهات الاتصال: ") + QString::fromUtf8(e.what()), task_form::kFormError);
    }
    const bool nursery = source.nurseryEnabled();
    std::vector<db::Student> students;
    try {
        if (nursery) students = source.activeStudents();
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Error loading students"), e);
    }
    // Made without a parent, so the caller has to put the returned widget into a layout that takes
    // it over. baseTask() reads the choices through assignees_, so this must have run before a
    // task is created.
    assignees_ = new TaskAssigneeCards(std::move(contacts), std::move(students), nursery, arabic_);
    return assignees_;
}

}  // namespace orvo

#include "moc_task_creation_dialog.cpp"
