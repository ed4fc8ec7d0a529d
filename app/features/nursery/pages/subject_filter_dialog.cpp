#include "app/features/nursery/pages/subject_filter_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/student_name_reader.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

struct SubjectLoad {
    std::vector<AttendanceSubject> subjects;
    QHash<qint64, QString> names;
};

constexpr int kSubjectIdRole = Qt::UserRole + 1;

std::pair<char16_t, QColor> kindIcon(const AttendanceSubject& s)
{
    if (s.type == SubjectType::group) {
        if (s.studentGroup) return {0xe80c, appColors().accentPurple};
        return {0xe7ef, appColors().success};
    }
    if (s.studentId) return {0xeb41, appColors().info};
    if (s.hasActiveSubscription()) return {0xeb43, appColors().warning};
    return {0xe7fd, appColors().textSecondary};
}

}  // namespace

SubjectFilterDialog::SubjectFilterDialog(std::vector<qint64> selected, WorkerDatabase workerDatabase, QWidget* parent)
    : QDialog(parent), selected_(std::move(selected))
{
    setObjectName(QStringLiteral("subjectFilterDialog"));
    setWindowTitle(contactText("Filter by Subject", "تصفية حسب الموضوع"));
    setMaximumSize(500, 600);
    resize(480, 560);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buildHeader());

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(contactText("Search subjects...", "بحث في المواضيع..."));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &SubjectFilterDialog::refresh);
    column->addWidget(search_);

    body_ = new QStackedWidget(this);
    auto* spinner = new QLabel(QStringLiteral("\u2026"), body_);
    spinner->setAlignment(Qt::AlignCenter);
    body_->addWidget(spinner);
    empty_ = new QLabel(body_);
    empty_->setObjectName(QStringLiteral("subjectsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    list_ = new QListWidget(body_);
    list_->setIconSize(QSize(24, 24));
    list_->setSpacing(2);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant id = item->data(kSubjectIdRole);
        if (id.isValid()) toggle(id.toLongLong());
    });
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    auto* footer = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("selectedCount"));
    footer->addWidget(count_);
    footer->addStretch(1);
    auto* cancel = new QPushButton(contactText("Cancel", "إلغاء"), this);
    auto* apply = new QPushButton(contactText("Apply", "تطبيق"), this);
    apply->setObjectName(QStringLiteral("apply"));
    apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(cancel);
    footer->addWidget(apply);
    column->addLayout(footer);
    refresh();

    load(std::move(workerDatabase));
}

QHBoxLayout* SubjectFilterDialog::buildHeader()
{
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::icon(0xe152, AppTheme::current().scheme.primary, 24).pixmap(24, 24));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(contactText("Filter by Subject", "تصفية حسب الموضوع"), this);
    QFont f = title->font();
    f.setPointSize(12);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    titles->addWidget(title);
    titles->addWidget(new QLabel(contactText("Select subjects to filter events", "حدد المواضيع لتصفية الأحداث"), this));
    header->addLayout(titles, 1);
    clear_ = new QPushButton(contactText("Clear All", "مسح الكل"), this);
    clear_->setObjectName(QStringLiteral("clearAll"));
    clear_->setFlat(true);
    connect(clear_, &QPushButton::clicked, this, &SubjectFilterDialog::clearAll);
    header->addWidget(clear_);
    auto* close = new QToolButton(this);
    close->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().scheme.onSurface, 20));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    return header;
}

void SubjectFilterDialog::load(WorkerDatabase workerDatabase)
{
    runStudentsJob(this, [open = std::move(workerDatabase)] {
        SubjectLoad load;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            load.subjects = AttendanceSubjectService(*db).getAllSubjects();
            std::vector<qint64> students;
            for (const AttendanceSubject& s : load.subjects)
                if (s.studentId) students.push_back(*s.studentId);
            load.names = StudentNameReader::read(*db, students);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading subjects for the filter"), error);
            load = {};
        }
        return load;
    }, [this](SubjectLoad load) {
        subjects_ = std::move(load.subjects);
        names_ = std::move(load.names);
        loading_ = false;
        refresh();
    });
}

QString SubjectFilterDialog::subjectKey(const AttendanceSubject& s)
{
    if (s.type == SubjectType::group) {
        if (s.group && s.group->id) return QStringLiteral("group_%1").arg(*s.group->id);
        if (s.studentGroup) return QStringLiteral("studentGroup_%1").arg(s.studentGroup->id);
        return QStringLiteral("unknown_group_%1").arg(s.id);
    }
    if (s.studentId) return QStringLiteral("student_%1").arg(*s.studentId);
    if (s.individualContact && s.individualContact->id) return QStringLiteral("contact_") + *s.individualContact->id;
    return QStringLiteral("unknown_%1").arg(s.id);
}

std::vector<AttendanceSubject> SubjectFilterDialog::deduplicate(const std::vector<AttendanceSubject>& subjects)
{
    QSet<QString> seen;
    std::vector<AttendanceSubject> kept;
    for (const AttendanceSubject& s : subjects) {
        const QString key = subjectKey(s);
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.push_back(s);
    }
    return kept;
}

QString SubjectFilterDialog::displayName(const AttendanceSubject& s, const QHash<qint64, QString>& names)
{
    if (s.studentId && names.contains(*s.studentId)) return names.value(*s.studentId);
    return s.displayName();
}

QString SubjectFilterDialog::subtitle(const AttendanceSubject& s, const QHash<qint64, QString>& names)
{
    if (s.studentId && names.contains(*s.studentId) && s.individualContact)
        return QStringLiteral("Parent: ") + s.individualContact->name;
    if (s.type == SubjectType::group && s.studentGroup) return QStringLiteral("Student Class");
    if (s.type == SubjectType::group && s.group) return QStringLiteral("Contact Group");
    return {};
}

std::vector<AttendanceSubject> SubjectFilterDialog::filter(const std::vector<AttendanceSubject>& subjects,
                                                           const QHash<qint64, QString>& names, const QString& search)
{
    std::vector<AttendanceSubject> kept = deduplicate(subjects);
    if (search.isEmpty()) return kept;
    const QString query = search.toLower();
    std::erase_if(kept, [&](const AttendanceSubject& s) {
        return !displayName(s, names).toLower().contains(query) && !subtitle(s, names).toLower().contains(query);
    });
    return kept;
}

void SubjectFilterDialog::toggle(qint64 subjectId)
{
    const auto it = std::find(selected_.begin(), selected_.end(), subjectId);
    if (it == selected_.end())
        selected_.push_back(subjectId);
    else
        selected_.erase(it);
    refresh();
}

void SubjectFilterDialog::clearAll()
{
    selected_.clear();
    refresh();
}

QStringList SubjectFilterDialog::rowTexts() const
{
    QStringList rows;
    for (int i = 0; i < list_->count(); ++i) rows << list_->item(i)->data(Qt::UserRole + 2).toString();
    return rows;
}

void SubjectFilterDialog::refresh()
{
    const bool any = !selected_.empty();
    clear_->setVisible(any);
    count_->setVisible(any);
    count_->setText(contactText("%1 selected", "%1 محدد").arg(selected_.size()));
    if (loading_) return body_->setCurrentIndex(0);
    if (subjects_.empty()) {
        empty_->setText(contactText("No subjects found", "لا توجد مواضيع"));
        return body_->setCurrentIndex(1);
    }
    const std::vector<AttendanceSubject> shown = filter(subjects_, names_, search_->text());
    const int scroll = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
    list_->clear();
    for (const SubjectType type : {SubjectType::individual, SubjectType::group}) {
        std::vector<const AttendanceSubject*> section;
        for (const AttendanceSubject& s : shown)
            if (s.type == type) section.push_back(&s);
        if (section.empty()) continue;
        const QString name = type == SubjectType::individual ? contactText("Individuals", "أفراد") : contactText("Groups", "المجموعات");
        auto* head = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(name).arg(section.size()), list_);
        head->setFlags(Qt::ItemIsEnabled);
        head->setData(Qt::UserRole + 2, QStringLiteral("# %1 (%2)").arg(name).arg(section.size()));
        QFont f = head->font();
        f.setWeight(QFont::DemiBold);
        head->setFont(f);
        for (const AttendanceSubject* s : section) {
            const QString title = displayName(*s, names_);
            const QString sub = subtitle(*s, names_);
            const bool ticked = std::find(selected_.begin(), selected_.end(), s->id) != selected_.end();
            const auto [glyph, colour] = kindIcon(*s);
            auto* item = new QListWidgetItem(MaterialIcons::icon(glyph, colour, 24), sub.isEmpty() ? title : title + QLatin1Char('\n') + sub, list_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            item->setData(kSubjectIdRole, s->id);
            item->setData(Qt::UserRole + 2, title + QLatin1Char('|') + sub);
            if (ticked) item->setBackground(QColor(AppTheme::current().scheme.primary.red(), AppTheme::current().scheme.primary.green(), AppTheme::current().scheme.primary.blue(), 20));
        }
    }
    if (list_->count() == 0) {
        empty_->setText(contactText("No subjects match your search", "لا توجد مواضيع مطابقة للبحث"));
        return body_->setCurrentIndex(1);
    }
    body_->setCurrentIndex(2);
    list_->verticalScrollBar()->setValue(scroll);
}

}  // namespace orvo
