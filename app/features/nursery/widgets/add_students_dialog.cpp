/*
 * Shows the offered students as a checkable list that a search narrows, and keeps the choice apart
 * from the rows. The ticked ids live in a set, since a search clears and rebuilds the list and its
 * items with it. A click on a check box reaches the set through setTicked, which also updates the
 * count line and the Add button. After the dialog is accepted, the caller reads the choice with
 * chosen().
 */
#include "app/features/nursery/widgets/add_students_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

AddStudentsDialog::AddStudentsDialog(std::vector<db::Student> available, const QString& groupName, QWidget* parent)
    : QDialog(parent), available_(std::move(available))
{
    setModal(true);
    setWindowTitle(inProgramLanguage("Add Students to ", "إضافة طلاب إلى ") + groupName);
    setMinimumSize(420, 480);
    auto* col = new QVBoxLayout(this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(inProgramLanguage("Search students...", "بحث في الطلاب..."));
    search_->addAction(MaterialIcons::icon(0xe8b6, AppTheme::current().colors.textSecondary, 18),  // search
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &AddStudentsDialog::setSearchText);
    col->addWidget(search_);
    info_ = new QLabel(this);
    col->addWidget(info_);
    list_ = new QListWidget(this);
    list_->setIconSize(QSize(kAvatarSize, kAvatarSize));
    // itemChanged also fires while refill sets icons and check states. Without the filling_ test
    // those would come back here as if the user had clicked.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) return;
        setTicked(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
    });
    col->addWidget(list_, 1);
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    confirm_ = new QPushButton(this);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    col->addLayout(cancelConfirmRow(this, cancel, confirm_));
    // These two come last because they use the list, the count line and the button made above.
    refill();
    refreshCount();
}

// First and last name are joined before the test, so "sara al" finds Sara Ali. A student without a
// number can still match by name.
bool AddStudentsDialog::matches(const db::Student& s, const QString& query)
{
    if (query.isEmpty()) return true;
    const QString q = query.toLower();
    return (s.firstName + QLatin1Char(' ') + s.lastName).toLower().contains(q) ||
           (s.studentId && s.studentId->toLower().contains(q));
}

void AddStudentsDialog::setSearchText(const QString& text)
{
    // Setting the field emits textChanged, which calls this method again with the same text; the
    // comparison ends that loop.
    if (search_->text() != text) search_->setText(text);
    query_ = text;
    refill();
}

void AddStudentsDialog::setTicked(qint64 id, bool ticked)
{
    if (ticked) ticked_.insert(id);
    else ticked_.remove(id);
    refreshCount();
}

// Walking available_ and not the set gives a stable order, as a QSet has none.
std::vector<qint64> AddStudentsDialog::chosen() const
{
    std::vector<qint64> out;
    for (const auto& s : available_) {
        if (ticked_.contains(s.id)) out.push_back(s.id);
    }
    return out;
}

// Rebuilds the rows for the current query and restores each check mark from ticked_, so a student
// hidden by one search comes back ticked.
void AddStudentsDialog::refill()
{
    filling_ = true;
    list_->clear();
    for (const auto& s : available_) {
        if (!matches(s, query_)) continue;
        QString title = s.firstName + QLatin1Char(' ') + s.lastName;
        if (s.studentId && !s.studentId->isEmpty()) title += QLatin1Char('\n') + inProgramLanguage("ID: ", "الرقم: ") + figureInLine(*s.studentId, programIsArabic());
        auto* item = new QListWidgetItem(title, list_);
        // The photo cut to a circle, or a person icon.
        item->setIcon(QIcon(ScreenParts::avatarPixmap(s.photo, 0xe7fd, kAvatarSize)));
        item->setData(Qt::UserRole, s.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked_.contains(s.id) ? Qt::Checked : Qt::Unchecked);
    }
    // The placeholder takes no flags, so it can be neither ticked nor selected. Its text tells an
    // empty offer from a search without a hit.
    if (list_->count() == 0) {
        auto* none = new QListWidgetItem(query_.isEmpty() ? inProgramLanguage("No available students", "لا يوجد طلاب متاحون")
                                                          : inProgramLanguage("No students found", "لم يتم العثور على طلاب"),
                                         list_);
        none->setFlags(Qt::NoItemFlags);
    }
    filling_ = false;
}

// With nothing ticked the count line is hidden and Add is disabled, so the dialog cannot be
// confirmed by that button with an empty choice.
void AddStudentsDialog::refreshCount()
{
    const int n = int(ticked_.size());
    info_->setVisible(n > 0);
    info_->setText(QStringLiteral("\u2139 %1").arg(n) + inProgramLanguage(" student(s) selected", " طالب محدد"));
    confirm_->setText(inProgramLanguage("Add ", "إضافة ") + QString::number(n) + inProgramLanguage(" Student(s)", " طالب"));
    confirm_->setEnabled(n > 0);
}

}  // namespace orvo

#include "moc_add_students_dialog.cpp"
