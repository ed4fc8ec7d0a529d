/*
 * Shows one task as a header in the task's colour, a scrolling body of its fields and a footer of
 * actions, and carries the chosen action out. rebuild() puts the three parts together from the
 * dialog's own copy of the task. A footer action hands its English tooltip to runAction(), which
 * asks through the prompts_ functions, calls the task services and on success goes through
 * finish(): close, tell the caller, show a message. When a service throws, the dialog stays open
 * with the error shown on it. Saving an attachment does not close the dialog either.
 */
#include "app/features/calendar/widgets/task_details_dialog.h"

#include "app/features/calendar/services/task_conflict_words.h"
#include "app/features/calendar/widgets/task_delete_scope_dialog.h"
#include "app/l10n/calendar_locale.h"
#include "app/l10n/program_language.h"
#include "app/theme/readable_tone.h"

#include "app/features/calendar/services/task_actions.h"
#include "app/features/calendar/services/task_attachments.h"
#include "app/features/calendar/services/task_details_format.h"
#include "app/features/calendar/services/task_service.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/theme/app_theme.h"
#include "app/theme/muted_ink.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QLocale>
#include <QToolButton>

namespace orvo {

namespace {

QString taskText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

// The status as the dialog shows it, in the active language.
QString shownStatus(TaskDetailsFormat::Status s)
{
    // There is no default, so a compiler can warn about a status added later without words.
    // pending leaves the switch to share the return below, which also covers a value outside the
    // enum.
    switch (s) {
    case TaskDetailsFormat::Status::cancelled: return taskText("Cancelled", "ملغاة");
    case TaskDetailsFormat::Status::completed: return taskText("Completed", "مكتملة");
    case TaskDetailsFormat::Status::overdue: return taskText("Overdue", "متأخرة");
    case TaskDetailsFormat::Status::pending: break;
    }
    return taskText("Pending", "قيد الانتظار");
}

// The task's moment and length in the active language.
QString shownDateTime(const QDateTime& when)
{
    if (!programIsArabic()) return TaskDetailsFormat::dateTime(when);
    // Western digits and a 24-hour clock, as the program's other Arabic moments (one digit system a page).
    return cardMoment(false, when, QStringLiteral("MMMM d, yyyy HH:mm"));
}

// Arabic lengths are split by 60, and a part with nothing to say is left out: 90 gives 1 hour and
// 30 minutes, 120 gives 2 hours alone, 45 gives minutes alone. The test for under 60 keeps 0 from
// becoming an empty text; it reads as 0 minutes.
QString shownDuration(int minutes)
{
    if (!programIsArabic()) return TaskDetailsFormat::duration(minutes);
    const QString hours = minutes >= 60 ? QStringLiteral("%1 ساعة").arg(minutes / 60) : QString();
    const QString rest = minutes % 60 || minutes < 60 ? QStringLiteral("%1 دقيقة").arg(minutes % 60) : QString();
    return hours.isEmpty() ? rest : rest.isEmpty() ? hours : hours + QStringLiteral(" و") + rest;
}

const QColor kGrey(0xFF757575);
const QColor kSuccess(0xFF4CAF50);
const QColor kWarning(0xFFFF9800);
const QColor kError(0xFFD32F2F);
const QColor kBlue(0xFF2196F3);
const QColor kInfo(0xFF1976D2);

QColor statusColour(TaskDetailsFormat::Status s)
{
    switch (s) {
    case TaskDetailsFormat::Status::completed: return kSuccess;
    case TaskDetailsFormat::Status::overdue: return kError;
    default: return kWarning;
    }
}

QColor priorityColour(const QString& priority)
{
    const QString p = priority.toLower();
    if (p == QLatin1String("high")) return kError;
    if (p == QLatin1String("medium")) return kWarning;
    if (p == QLatin1String("low")) return kSuccess;
    return kGrey;
}

// The direction is passed in because the row has no parent yet and could not tell which way the
// dialog reads. A valueColour left out is an invalid QColor, which leaves the value in the normal
// text colour.
QWidget* infoRow(Qt::LayoutDirection direction, char16_t icon, const QString& label, const QString& value,
                 const QColor& valueColour = {})
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    auto* i = new QLabel;
    i->setPixmap(MaterialIcons::pixmap(icon, kGrey, 20));
    h->addWidget(i, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(mutedInk()));
    auto* v = new QLabel(value);
    v->setTextFormat(Qt::PlainText);  // a typed category or date, never markup
    v->setWordWrap(true);
    // Under its caption on the reading side: a wrapped Latin value ("MEDIUM")
    // stood at the left of an Arabic row.
    v->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                    (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    v->setObjectName(QStringLiteral("value:") + label);
    // A coloured value keeps its hue, shaded until it reads on the panel (orange MEDIUM was 2:1).
    const ThemeData& theme = AppTheme::current();
    // Shaded first against the surface colour, then the result against the background, so the tone
    // takes both into account. An invalid colour skips this and adds no colour rule.
    const QColor ink = valueColour.isValid()
                           ? readableTone(readableTone(valueColour, theme.scheme.surface, 4.8), theme.scheme.background, 4.8)
                           : QColor();
    v->setStyleSheet(QStringLiteral("font-size:14px;font-weight:500;%1")
                         .arg(ink.isValid() ? QStringLiteral("color:%1;").arg(ink.name()) : QString()));
    texts->addWidget(l);
    texts->addWidget(v);
    h->addLayout(texts, 1);
    return row;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    return line;
}

QLabel* heading(char16_t icon, const QString& text)
{
    // One label holds the icon, set in the icon font, and the words in bold, which takes rich
    // text. The words are therefore escaped, so a < or & in them shows as typed.
    auto* l = new QLabel(QStringLiteral("<span style=\"font-family:'Material Icons';font-size:18px;color:#757575\">%1</span>"
                                        " <b>%2</b>")
                             .arg(QString(QChar(icon)), text.toHtmlEscaped()));
    return l;
}

}  // namespace

TaskDetailsDialog::TaskDetailsDialog(AppDatabase& db, Task task, std::function<void()> onTaskChanged, QWidget* parent)
    : QDialog(parent), db_(db), task_(std::move(task)), onTaskChanged_(std::move(onTaskChanged))
{
    setWindowTitle(task_.title);
    setMaximumWidth(500);
    setMinimumWidth(320);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // Any locale but "en" reads right to left. This has to be set before rebuild(), because
    // buildBody() passes layoutDirection() to its rows when it creates them.
    setLayoutDirection(AppLocalizations::of(parent).localeName() == QLatin1String("en") ? Qt::LeftToRight
                                                                                       : Qt::RightToLeft);
    // runAction() asks its questions through these three functions instead of opening boxes
    // itself, so what they return is a contract: true only for the confirming button, and an empty
    // choice or an invalid time for a refusal.
    prompts_.confirm = [this](const QString& title, const QString& text, const QString& confirm, const QString& refuse) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        box.addButton(refuse, QMessageBox::RejectRole);
        QPushButton* yes = box.addButton(confirm, QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == yes;
    };
    prompts_.deleteScope = [this] { return TaskDeleteScopeDialog::ask(this); };
    prompts_.newStart = [this](const QDateTime& initial) {
        QDialog picker(this);
        picker.setWindowTitle(taskText("Postpone Task", "تأجيل المهمة"));
        auto* v = new QVBoxLayout(&picker);
        auto* edit = new QDateTimeEdit(initial, &picker);
        edit->setCalendarPopup(true);
        // The start of an overdue task lies before this bound, so the box moves up to the present
        // moment.
        edit->setMinimumDateTime(QDateTime::currentDateTime());
        // 31536000 seconds are 365 days of 86400 seconds, so a task can be put off by up to that
        // long from now, not from its old start.
        edit->setMaximumDateTime(QDateTime::currentDateTime().addSecs(31536000));
        v->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
        connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
        v->addWidget(buttons);
        if (picker.exec() != QDialog::Accepted) return QDateTime();
        const QDateTime picked = edit->dateTime();
        // Seconds are dropped, so 14:30:45 becomes 14:30:00. The box can hold seconds it took from
        // the present moment.
        return QDateTime(picked.date(), QTime(picked.time().hour(), picked.time().minute()));
    };
    loadStudentName();
    rebuild();
}

// Empties the layout and builds the three parts anew from the current task_, so it can be called
// again after task_ changes. The constructor's call finds the layout empty and only builds.
void TaskDetailsDialog::rebuild()
{
    // takeAt() only detaches an item, and an item does not own its widget, so both are deleted;
    // without the first delete the old parts would stay in the dialog along with the new ones.
    // takeAt() returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = root_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    root_->addWidget(buildHeader());
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody());
    // Only the body has a stretch, so it takes the spare height and scrolls when there is too
    // little, while the header and footer stay in view.
    root_->addWidget(scroll, 1);
    root_->addWidget(buildFooter());
}

QWidget* TaskDetailsDialog::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("taskHeader"));
    // fromRgba reads the number's alpha as well; for the tint that alpha is replaced by 40 of 255,
    // about 16 percent, whatever the task's colour had.
    QColor tint = QColor::fromRgba(task_.color);
    tint.setAlpha(40);
    // HexArgb keeps the alpha: a plain name() would write #RRGGBB and the tint would turn solid.
    header->setStyleSheet(QStringLiteral("#taskHeader{background:%1;}").arg(tint.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 14, 8, 14);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcons::pixmap(task_.isCompleted ? char16_t(0xe86c) : char16_t(0xe836),
                                          task_.isCompleted ? kSuccess : QColor::fromRgba(task_.color), 28));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(task_.title);
    title->setObjectName(QStringLiteral("taskTitle"));
    title->setTextFormat(Qt::PlainText);  // "Call<br>supplier" reads as typed, not on two lines
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;%1")
                             .arg(task_.isCompleted ? QStringLiteral("text-decoration:line-through;") : QString()));
    const auto status = TaskDetailsFormat::status(task_);
    auto* statusLabel = new QLabel(shownStatus(status));
    statusLabel->setObjectName(QStringLiteral("status"));
    statusLabel->setStyleSheet(QStringLiteral("color:%1;font-weight:500;")
                                   .arg(readableTone(statusColour(status), palette().color(QPalette::Window), 5.0).name()));
    TextLook::keepGlyphsWhole(statusLabel);  // the Arabic "متأخرة" was cut at the bottom
    texts->addWidget(title);
    texts->addWidget(statusLabel);
    h->addLayout(texts, 1);
    auto* close = new QToolButton;
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, kGrey));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(taskText("Close", "إغلاق"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    h->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* TaskDetailsDialog::buildBody()
{
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 12, 16, 12);
    // What two devices changed at once, in the words of this task's fields.
    const QStringList conflicts = TaskConflictWords::lines(TaskConflictWords::unseenFor(db_, task_.id), programIsArabic());
    if (!conflicts.isEmpty()) {
        auto* notice = new QLabel(conflicts.join(QLatin1Char('\n')));
        notice->setObjectName(QStringLiteral("taskConflicts"));
        notice->setTextFormat(Qt::PlainText);  // it quotes typed values
        notice->setWordWrap(true);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notice->setStyleSheet(QStringLiteral("background:#FEF3C7;color:#78350F;border-radius:8px;padding:10px;"));
        v->addWidget(notice);
    }
    v->addWidget(infoRow(layoutDirection(), 0xe878, taskText("Date & Time", "التاريخ والوقت"), shownDateTime(task_.dateTime)));
    v->addWidget(infoRow(layoutDirection(), 0xe425, taskText("Duration", "المدة"), shownDuration(task_.durationMinutes)));
    // The colour comes from the stored word and the text from its upper case, so "high" shows as
    // HIGH in red.
    if (task_.priority)
        v->addWidget(infoRow(layoutDirection(), 0xe153, taskText("Priority", "الأولوية"), task_.priority->toUpper(), priorityColour(*task_.priority)));
    if (task_.category)
        v->addWidget(infoRow(layoutDirection(), 0xe574, taskText("Category", "الفئة"), TaskDetailsFormat::category(*task_.category)));
    if (!task_.assignedContacts.empty() || task_.assignedStudentId) v->addWidget(buildAssignedSection());
    if (task_.isRecurring)
        v->addWidget(infoRow(layoutDirection(), 0xe040, taskText("Recurring Task", "مهمة متكررة"), TaskDetailsFormat::recurringInfo(task_), kBlue));
    if (!task_.description.isEmpty()) {
        v->addWidget(divider());
        v->addWidget(heading(0xe889, taskText("Changes", "التغييرات")));
        auto* box = new QLabel(TaskDetailsFormat::sortDescriptionRecords(task_.description));
        box->setObjectName(QStringLiteral("changes"));
        box->setTextFormat(Qt::PlainText);
        box->setWordWrap(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->setStyleSheet(QStringLiteral("background:#F5F5F5;border-radius:8px;padding:10px;"));
        v->addWidget(box);
    }
    // buildAttachments() reads attachmentNames without a test of its own, so it relies on
    // hasAttachments() being true only when the names are there.
    if (task_.hasAttachments()) v->addWidget(buildAttachments());
    v->addStretch(1);
    return body;
}

QWidget* TaskDetailsDialog::buildAttachments()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    v->addWidget(divider());
    v->addWidget(heading(0xe226, taskText("Attachments (%1)", "المرفقات (%1)").arg(task_.attachmentNames->size())));
    for (int i = 0; i < task_.attachmentNames->size(); ++i) {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("attachmentCard"));
        card->setStyleSheet(QStringLiteral("#attachmentCard{border:1px solid #E0E0E0;border-radius:8px;}"));
        auto* h = new QHBoxLayout(card);
        // The types are kept apart from the names and may be absent or fewer. With 3 names and 2
        // types, the third file gets an empty type and glyphFor() chooses its icon from that.
        const QString type = task_.attachmentTypes && i < task_.attachmentTypes->size() ? task_.attachmentTypes->at(i)
                                                                                          : QString();
        auto* icon = new QLabel;
        icon->setPixmap(MaterialIcons::pixmap(TaskAttachments::glyphFor(type), kBlue, 24));
        h->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel;
        name->setTextFormat(Qt::PlainText);  // a file's own name
        // The name is cut to 300 pixels with an ellipsis, measured in this label's font, so a long
        // one does not widen the card. Only the shown text is cut: the download goes by index and
        // uses the full name.
        name->setText(name->fontMetrics().elidedText(task_.attachmentNames->at(i), Qt::ElideRight, 300));
        auto* hint = new QLabel(taskText("Tap to download", "انقر للتنزيل"));
        hint->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
        texts->addWidget(name);
        texts->addWidget(hint);
        h->addLayout(texts, 1);
        auto* download = new QToolButton;
        download->setIcon(MaterialIcons::icon(0xe2c4, kBlue));
        download->setAutoRaise(true);
        download->setToolTip(taskText("Download", "تنزيل"));
        connect(download, &QToolButton::clicked, this, [this, i] { downloadAttachment(i); });
        h->addWidget(download);
        v->addWidget(card);
    }
    return box;
}

QWidget* TaskDetailsDialog::buildFooter()
{
    auto* footer = new QWidget;
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(12, 8, 12, 12);
    if (task_.assignedContacts.empty())
        h->addWidget(buildAddButton(0xe7fe, taskText("Add Contact", "إضافة جهة اتصال"), &TaskDetailsDialog::openContactManagement));
    if (!task_.assignedStudentId)
        h->addWidget(buildAddButton(0xe80c, taskText("Add Student", "إضافة طالب"), &TaskDetailsDialog::openStudentSelection));
    h->addStretch(1);
    const struct {
        const char* tooltip;
        const char* arabic;
        char16_t icon;
        QColor colour;
    } buttons[] = {{"Cancel Task", "إلغاء المهمة", 0xe5c9, kWarning},
                   {"Postpone Task", "تأجيل المهمة", 0xe8b5, kBlue},
                   {"Delete Task", "حذف المهمة", 0xe872, QColor(0xFF424242)},
                   {"Mark Complete", "تعليم كمكتملة", 0xe86c, kSuccess},
                   {"Mark Incomplete", "تعليم كغير مكتملة", 0xf053, kWarning}};
    // available() answers in the English tooltips of the table above, which also serve as the
    // object name and as runAction()'s argument. Only the tooltip on screen is translated, so a
    // reworded English text has to change in all these places or its button disappears.
    const QStringList shown = TaskActions::available(task_);
    for (const auto& b : buttons) {
        const QString tooltip = QString::fromLatin1(b.tooltip);
        if (!shown.contains(tooltip)) continue;
        auto* button = new QToolButton;
        button->setObjectName(tooltip);
        button->setToolTip(taskText(b.tooltip, b.arabic));
        button->setIcon(MaterialIcons::icon(b.icon, b.colour));
        button->setIconSize(QSize(22, 22));
        button->setStyleSheet(QStringLiteral("QToolButton{background:#EEEEEE;border-radius:18px;padding:7px;}"));
        connect(button, &QToolButton::clicked, this, [this, tooltip] { runAction(tooltip); });
        h->addWidget(button);
    }
    return footer;
}

// The common end of a successful action. Callers run the action before entering, so an exception
// leaves the dialog open and none of this happens.
void TaskDetailsDialog::finish(const QString& message, const QColor& colour)
{
    // The message has to outlast the dialog, which accept() hides, so it goes on the parent; with
    // no parent the dialog itself is the only widget to hand.
    QWidget* host = parentWidget() ? parentWidget() : this;
    accept();
    if (onTaskChanged_) onTaskChanged_();
    EnhancedSnackBar::showCustom(host, colour, QIcon(), message);
}

// Dispatches on the English tooltip; a text that matches none does nothing. A branch that needs an
// answer asks first and then acts inside a try, so a refusal changes nothing and a failure is
// shown on the open dialog.
void TaskDetailsDialog::runAction(const QString& tooltip)
{
    TaskActions actions(db_);
    const QString title = task_.title;
    if (tooltip == QLatin1String("Mark Complete") || tooltip == QLatin1String("Mark Incomplete")) {
        try {
            // The action runs first, as finish()'s argument, and returns the message to show. If
            // it throws, finish() is not entered.
            finish(actions.toggleComplete(task_), kSuccess);
        } catch (const std::exception& e) {
            EnhancedSnackBar::showError(this, taskText("Error updating task: ", "خطأ في تحديث المهمة: ") + QString::fromUtf8(e.what()));
        }
    } else if (tooltip == QLatin1String("Cancel Task")) {
        if (!prompts_.confirm(taskText("Cancel Task", "إلغاء المهمة"),
                              taskText("Are you sure you want to cancel \"%1\"? This will mark the task as cancelled.", "هل أنت متأكد أنك تريد إلغاء \"%1\"؟ سيتم تعليم المهمة كملغاة.")
                                  .arg(title),
                              taskText("Cancel Task", "إلغاء المهمة"), taskText("Keep Task", "الإبقاء على المهمة")))
            return;
        try {
            finish(actions.cancel(task_), kWarning);
        } catch (const std::exception& e) {
            EnhancedSnackBar::showError(this, taskText("Error cancelling task: ", "خطأ في إلغاء المهمة: ") + QString::fromUtf8(e.what()));
        }
    } else if (tooltip == QLatin1String("Delete Task")) {
        TaskActions::DeleteScope scope = TaskActions::DeleteScope::single;
        // Choosing a scope already confirms the delete, so a task of a series gets that question
        // and any other gets a plain yes or no.
        if (TaskActions::asksForSeries(task_)) {
            const QString choice = prompts_.deleteScope();
            if (choice.isEmpty()) return;
            // Only the exact word "series" widens the delete. Any other answer that is not empty
            // leaves it at this one task.
            if (choice == QLatin1String("series")) scope = TaskActions::DeleteScope::series;
        } else if (!prompts_.confirm(taskText("Delete Task", "حذف المهمة"),
                                     taskText("Are you sure you want to delete \"%1\"?", "هل أنت متأكد أنك تريد حذف \"%1\"؟").arg(title),
                                     taskText("Delete", "حذف"), taskText("Cancel", "إلغاء"))) {
            return;
        }
        try {
            finish(actions.remove(task_, scope), kSuccess);
        } catch (const std::exception& e) {
            EnhancedSnackBar::showError(this, taskText("Error deleting task: ", "خطأ في حذف المهمة: ") + QString::fromUtf8(e.what()));
        }
    } else if (tooltip == QLatin1String("Postpone Task")) {
        const QDateTime when = prompts_.newStart(task_.dateTime);
        // An invalid time is how the picker says Cancel.
        if (!when.isValid()) return;
        // Fixed patterns and an English locale keep this text the same whatever the system's
        // settings: 14:05 reads "2:05 PM".
        const auto shown = [](const QDateTime& at) {
            return at.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") +
                   QLocale(QLocale::English, QLocale::UnitedStates).toString(at.time(), QStringLiteral("h:mm AP"));
        };
        const QString to = shown(when);
        // One arg() call fills all three places in a single pass, so a title that itself contains
        // %2 is left as typed; chained calls would fill it.
        if (!prompts_.confirm(taskText("Postpone Task", "تأجيل المهمة"),
                              taskText("Are you sure you want to postpone \"%1\"?\nFrom: %2\nTo: %3",
                                       "هل أنت متأكد أنك تريد تأجيل \"%1\"؟\nمن: %2\nإلى: %3")
                                  .arg(title, shown(task_.dateTime), to),
                              taskText("Postpone", "تأجيل"), taskText("Cancel", "إلغاء")))
            return;
        try {
            (void)TaskService(db_).postponeTask(task_.id, when);
            finish(taskText("Task \"%1\" postponed to %2", "تم تأجيل المهمة \"%1\" إلى %2").arg(title, to), kBlue);
        } catch (const std::exception& e) {
            EnhancedSnackBar::showError(this, taskText("Error postponing task: ", "خطأ في تأجيل المهمة: ") + QString::fromUtf8(e.what()));
        }
    }
}

// Returns the saved path, or an empty string after showing the error. An empty folder stands for
// the documents folder, and the dialog stays open either way.
QString TaskDetailsDialog::downloadAttachment(int index, const QString& folder)
{
    try {
        // A listed task leaves its contents unread: they are read now.
        const auto data = task_.attachmentsLoaded ? task_.attachmentData : TaskService(db_).attachmentData(task_.id);
        // The contents and the names are separate lists, each possibly missing or short, so index,
        // counted from 0, is checked against both before at(). With 3 names and 2 contents, index
        // 2 throws here, and the catch below shows it like a failed read or save.
        if (!data || index >= data->size() || !task_.attachmentNames || index >= task_.attachmentNames->size())
            throw std::runtime_error("the file's contents are missing");
        const QString path = TaskAttachments::saveInto(folder.isEmpty() ? TaskAttachments::documentsFolder() : folder,
                                                       task_.attachmentNames->at(index), data->at(index));
        EnhancedSnackBar::showSuccess(this, taskText("File saved to: ", "تم حفظ الملف في: ") + path, taskText("Open", "فتح"));
        return path;
    } catch (const std::exception& e) {
        EnhancedSnackBar::showError(this, taskText("Error downloading file: ", "خطأ في تنزيل الملف: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

}  // namespace orvo

#include "moc_task_details_dialog.cpp"
