#include "app/features/nursery/widgets/student_notes_tab.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/contacts/widgets/attachment_dialogs.h"
#include "app/features/contacts/widgets/contact_formats.h"
#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/contacts/widgets/contact_widgets.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString studentNoteHtml(const QString& text, const QString& query)
{
    QString html;
    for (const HighlightRun& run : ContactFormats::highlightRuns(text, query)) {
        const QString escaped = run.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += run.matched ? QStringLiteral("<span style=\"background-color: rgba(255,235,59,0.4); font-weight: 600;\">%1</span>")
                                  .arg(escaped)
                            : escaped;
    }
    return html;
}

}  // namespace

StudentNotesTab::StudentNotesTab(AppDatabase& db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), prompts_(std::move(prompts))
{
    setObjectName(QStringLiteral("notesTab"));
    const auto& theme = AppTheme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(ContactWidgets::sectionTitle(contactText("Notes", "الملاحظات"), this), 1);
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("addNote"));
    add->setToolTip(contactText("Add Note", "إضافة ملاحظة"));
    add->setIcon(MaterialIcons::icon(0xe145, theme.scheme.primary));
    connect(add, &QToolButton::clicked, this, &StudentNotesTab::showAddNoteDialog);
    header->addWidget(add);
    column->addLayout(header);
    searchRow_ = new QWidget(this);
    auto* searchRow = new QHBoxLayout(searchRow_);
    searchRow->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("notesSearch"));
    search_->setPlaceholderText(contactText("Search notes...", "بحث في الملاحظات..."));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(0xe8b6, theme.colors.textSecondary, 18), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        query_ = t;
        rebuild();
    });
    searchRow->addWidget(search_, 1);
    auto* all = new QToolButton(searchRow_);
    all->setObjectName(QStringLiteral("viewAttachments"));
    all->setToolTip(contactText("View Attachments", "عرض المرفقات"));
    all->setIcon(MaterialIcons::icon(0xe413, theme.scheme.primary));
    connect(all, &QToolButton::clicked, this, &StudentNotesTab::showAllAttachments);
    searchRow->addWidget(all);
    column->addWidget(searchRow_);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    column->addWidget(body_);
    column->addStretch();
    rebuild();
}

void StudentNotesTab::setStudentId(qint64 studentId)
{
    studentId_ = studentId;
    notes_.clear();
    loading_ = true;
    {
        const QSignalBlocker block(search_);
        search_->clear();
    }
    query_.clear();
    rebuild();
    const int generation = ++generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) loadNotes();
    });
}

void StudentNotesTab::loadNotes()
{
    if (!studentId_) {
        loading_ = false;
        rebuild();
        return;
    }
    const qint64 id = *studentId_;
    try {
        auto loaded = StudentNotesService(db_).getNoteListingsByStudentId(id);
        if (studentId_ != id) return;
        notes_ = std::move(loaded);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading notes"), error);
    }
    loading_ = false;
    rebuild();
    emit notesChanged();
}

std::vector<StudentNoteListing> StudentNotesTab::shownNotes() const
{
    if (query_.isEmpty()) return notes_;
    const QString q = query_.toLower();
    std::vector<StudentNoteListing> shown;
    for (const auto& n : notes_)
        if (n.note.toLower().contains(q) || n.createdBy.value_or(QString()).toLower().contains(q)) shown.push_back(n);
    return shown;
}

void StudentNotesTab::setSearchQuery(const QString& query) { search_->setText(query); }

void StudentNotesTab::rebuild()
{
    ContactWidgets::clearLayout(body_);
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    const auto& theme = AppTheme::current();
    searchRow_->setVisible(!notes_.empty());
    const auto centred = [&](char16_t icon, const QString& text) {
        auto* box = new QWidget(body_);
        auto* v = new QVBoxLayout(box);
        v->addWidget(ContactWidgets::icon(icon, theme.colors.iconMuted, 48, box), 0, Qt::AlignCenter);
        auto* label = new QLabel(text, box);
        label->setObjectName(QStringLiteral("notesEmptyText"));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        v->addWidget(label, 0, Qt::AlignCenter);
        column->addWidget(box);
        return v;
    };
    if (loading_) {
        column->addWidget(new QLabel(contactText("Loading...", "جاري التحميل..."), body_), 0, Qt::AlignCenter);
        return;
    }
    if (notes_.empty()) {
        auto* v = centred(0xe06f, contactText("No notes yet", "لا توجد ملاحظات بعد"));
        auto* first = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.primary, 18),
                                      contactText("Add first note", "إضافة أول ملاحظة"));
        first->setFlat(true);
        connect(first, &QPushButton::clicked, this, &StudentNotesTab::showAddNoteDialog);
        v->addWidget(first, 0, Qt::AlignCenter);
        return;
    }
    const auto shown = shownNotes();
    if (shown.empty()) {
        centred(0xea76, contactText("No notes match your search", "لا توجد ملاحظات مطابقة للبحث"));
        return;
    }
    for (const auto& note : shown) column->addWidget(buildCard(note));
}

QWidget* StudentNotesTab::buildCard(const StudentNoteListing& note)
{
    const auto& theme = AppTheme::current();
    QFrame* card = ContactWidgets::card(body_, QStringLiteral("noteCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 10);
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("noteText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("border: none; font-size: 14px;"));
    text->setText(studentNoteHtml(note.note, query_));
    column->addWidget(text);
    if (!note.attachmentNames.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (int i = 0; i < note.attachmentNames.size(); ++i) {
            const bool image = note.attachmentTypes.value(i).startsWith(QLatin1String("image/"));
            auto* chip = new QPushButton(MaterialIcons::icon(image ? 0xe3f4 : 0xe226, theme.scheme.primary, 14),
                                         ContactFormats::chipName(note.attachmentNames[i], 15, 12), card);
            chip->setObjectName(QStringLiteral("attachmentChip"));
            chip->setFlat(true);
            chip->setCursor(Qt::PointingHandCursor);
            const qint64 id = note.id;
            connect(chip, &QPushButton::clicked, this, [this, id, i] { showAttachment(id, i); });
            chips->addWidget(chip);
        }
        chips->addStretch();
        column->addLayout(chips);
    }
    auto* bottom = new QHBoxLayout;
    const QColor muted = theme.colors.textSecondary;
    bottom->addWidget(ContactWidgets::icon(0xe192, muted, 14, card));
    auto* time = new QLabel(ContactFormats::noteCardTime(note.createdAt), card);
    time->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(muted.name()));
    bottom->addWidget(time);
    if (note.createdBy && !note.createdBy->isEmpty()) {
        bottom->addSpacing(8);
        bottom->addWidget(ContactWidgets::icon(0xe7fd, muted, 14, card));
        auto* author = new QLabel(*note.createdBy, card);
        author->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(muted.name()));
        bottom->addWidget(author);
    }
    bottom->addStretch();
    auto* edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("editNote"));
    edit->setIcon(MaterialIcons::icon(0xe3c9, muted, 18));
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [this, note] { showEditNoteDialog(note); });
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("deleteNote"));
    remove->setIcon(MaterialIcons::icon(0xe872, theme.scheme.error, 18));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this, note] { deleteNote(note); });
    bottom->addWidget(edit);
    bottom->addWidget(remove);
    column->addLayout(bottom);
    return card;
}

void StudentNotesTab::showAddNoteDialog()
{
    if (!studentId_) return;
    QPointer<StudentNotesTab> self(this);
    const qint64 studentId = *studentId_;
    prompts_->editNote(this, contactText("Add Note", "إضافة ملاحظة"), {}, [self, studentId](std::optional<NoteDraft> draft) {
        if (!self || !draft) return;
        try {
            StudentNotesService(self->db_).addNote(studentId, draft->note, AppDatabase::currentUsername(),
                                                   {draft->names, draft->data, draft->types});
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding note"), error);
            EnhancedSnackBar::showError(self, contactText("Error adding note", "خطأ في إضافة الملاحظة"));
            return;
        }
        self->loadNotes();
        EnhancedSnackBar::showSuccess(self, contactText("Note added", "تمت إضافة الملاحظة"));
    });
}

void StudentNotesTab::showEditNoteDialog(const StudentNoteListing& note)
{
    NoteDraft initial;
    initial.note = note.note;
    if (!note.attachmentNames.isEmpty()) {
        const NoteAttachments a = StudentNotesService(db_).loadAttachments(note.id);
        initial.names = a.names;
        initial.data = a.data;
        initial.types = a.types;
    }
    QPointer<StudentNotesTab> self(this);
    const qint64 id = note.id;
    prompts_->editNote(this, contactText("Edit", "تعديل"), initial, [self, id](std::optional<NoteDraft> draft) {
        if (!self || !draft) return;
        try {
            StudentNotesService(self->db_).updateNote(id, draft->note, {draft->names, draft->data, draft->types});
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error updating note"), error);
            EnhancedSnackBar::showError(self, contactText("Error updating note", "خطأ في تحديث الملاحظة"));
            return;
        }
        self->loadNotes();
        EnhancedSnackBar::showSuccess(self, contactText("Note updated", "تم تحديث الملاحظة"));
    });
}

void StudentNotesTab::deleteNote(const StudentNoteListing& note)
{
    QPointer<StudentNotesTab> self(this);
    const qint64 id = note.id;
    prompts_->confirm(this, contactText("Delete Note", "حذف الملاحظة"),
                      contactText("Are you sure you want to delete this note?", "هل أنت متأكد من حذف هذه الملاحظة؟"),
                      contactText("Delete", "حذف"), [self, id](bool yes) {
                          if (!self || !yes) return;
                          try {
                              StudentNotesService(self->db_).deleteNote(id);
                          } catch (const std::exception&) {
                              // Logged by the service; a silent failure would look like success.
                              EnhancedSnackBar::showError(self, contactText("Error deleting note", "خطأ في حذف الملاحظة"));
                              return;
                          }
                          self->loadNotes();
                      });
}

void StudentNotesTab::showAttachment(qint64 noteId, int index)
{
    const NoteAttachments a = StudentNotesService(db_).loadAttachments(noteId);
    if (index >= a.size()) {
        EnhancedSnackBar::showError(this, contactText("Error opening file", "خطأ في فتح الملف"));
        return;
    }
    AttachmentDialogs::showDetails(this, prompts_, {a.names[index], a.data[index], a.types[index], {}});
}

void StudentNotesTab::showAllAttachments()
{
    std::vector<AttachmentInfo> all;
    StudentNotesService service(db_);
    for (const auto& note : notes_) {
        if (note.attachmentNames.isEmpty()) continue;
        const NoteAttachments a = service.loadAttachments(note.id);
        for (int i = 0; i < a.size(); ++i)
            all.push_back({a.names[i], a.data[i], a.types[i], ContactFormats::noteExcerpt(note.note)});
    }
    AttachmentDialogs::showAll(this, prompts_, std::move(all));
}

}  // namespace orvo

#include "moc_student_notes_tab.cpp"
