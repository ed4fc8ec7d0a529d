/*
 * Lists students as flat buttons in a searchable frame and emits `chosen` with the id of the one
 * clicked. The constructor builds the frame first, because the search connection and `fill` use
 * its widgets. Each change of the search text runs `fill` again, which hands the students, the
 * match test and `row` to the frame. A click leaves the dialog open, so the receiver can close it
 * once the choice is stored; Cancel rejects it.
 */
#include "app/features/calendar/widgets/task_student_selection_dialog.h"
#include "app/l10n/program_language.h"

#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/widgets/task_assignee_avatar.h"
#include "app/features/calendar/widgets/searchable_list_frame.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

const QColor kStudentRowBlue(0xFF1976D2);
const QColor kTickGreen(0xFF66BB6A);

// Lets the mouse through to the button beneath; otherwise the labels covering a row would take the
// pointer events meant for it.
QLabel* passive(QLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

TaskStudentSelectionDialog::TaskStudentSelectionDialog(std::vector<db::Student> students, std::optional<qint64> current,
                                                       QWidget* parent)
    : QDialog(parent), students_(std::move(students)), current_(current)
{
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    list_ = SearchableListFrame::build(this, inProgramLanguage("Select Student", "اختر الطالب"),
                                       inProgramLanguage("Search students...", "ابحث عن الطلاب..."), cancel);
    connect(list_.search, &QLineEdit::textChanged, this, &TaskStudentSelectionDialog::fill);
    fill();
}

QWidget* TaskStudentSelectionDialog::row(const db::Student& student)
{
    auto* line = new QPushButton;
    line->setObjectName(QStringLiteral("student:%1").arg(student.id));
    line->setFlat(true);
    line->setMinimumHeight(48);
    line->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;}QPushButton:hover{background:#F5F5F5;}"));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(6, 4, 6, 4);
    auto* avatar = passive(new QLabel);
    avatar->setPixmap(
        TaskAssigneeAvatar::of(student.photo, TaskAssignees::initial(student.firstName), kStudentRowBlue, 32));
    h->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = passive(new QLabel(TaskAssignees::displayName(student)));
    name->setObjectName(QStringLiteral("studentName"));
    texts->addWidget(name);
    if (!student.parentName.isEmpty()) {
        const bool arabic = AppLocalizations::of().localeName() == QLatin1String("ar");
        auto* parent = passive(new QLabel((arabic ? QStringLiteral("ولي الأمر: ") : QStringLiteral("Parent: ")) + student.parentName));
        // Grey that still reads at 4.5:1 on a row under the pointer.
        parent->setStyleSheet(QStringLiteral("color:#616161;font-size:12px;"));
        texts->addWidget(parent);
    }
    h->addLayout(texts, 1);
    // An empty `current_` equals no id, so without an assigned student no row gets the tick.
    if (current_ == student.id) {
        auto* tick = passive(new QLabel);
        tick->setObjectName(QStringLiteral("currentStudent"));
        tick->setPixmap(MaterialIcons::pixmap(0xe86c, kTickGreen, 20));
        h->addWidget(tick);
    }
    // Only the number is captured, so the click handler doesn't depend on the `student` reference
    // after this returns.
    const qint64 id = student.id;
    connect(line, &QPushButton::clicked, this, [this, id] { emit chosen(id); });
    return line;
}

void TaskStudentSelectionDialog::fill()
{
    list_.refill(students_, &TaskAssignees::studentMatches, [this](const db::Student& item) { return row(item); }, "students");
}

QStringList TaskStudentSelectionDialog::shownNames() const
{
    QStringList names;
    // Read back from the built labels by object name, so the answer reflects the rows and not
    // `students_`.
    for (const QLabel* l : list_.rows->findChildren<QLabel*>(QStringLiteral("studentName"))) names << l->text();
    return names;
}

QString TaskStudentSelectionDialog::emptyText() const
{
    // `isVisibleTo` asks whether the label would show along with the dialog, so this also works
    // before the dialog itself is shown.
    return list_.empty->isVisibleTo(this) ? list_.empty->text() : QString();
}

}  // namespace orvo

#include "moc_task_student_selection_dialog.cpp"
