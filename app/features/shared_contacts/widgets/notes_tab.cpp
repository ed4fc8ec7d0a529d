/*
 * Shows the notes of one record as searchable cards and lets the user add, edit and delete them
 * and open their attachments. setSource() swaps the record and queues loadNotes(), which fills
 * notes_, redraws through rebuild() and emits notesChanged(). A successful write ends in the same
 * loadNotes(), so the cards show what the source returns, not the editor's draft. Prompts may
 * answer late, so their callbacks check that the tab lives and source_ is still the one they began
 * with. The separate notes dialog is a snapshot of notes_ that is closed and reopened around
 * changes.
 */
#include "app/features/shared_contacts/widgets/notes_tab.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/note_chips.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The text is cut into runs before it is escaped. Escaping first would let a query such as "amp"
// match inside "&amp;" and break the markup. The note "a<b" with the query "b" becomes "a&lt;"
// followed by a marked "b".
QString highlightedNoteHtml(const QString& text, const QString& query)
{
    QString html;
    for (const HighlightRun& run : ContactFormats::highlightRuns(text, query)) {
        // Escaping comes before the line breaks are replaced; the other way round the new <br>
        // tags would be escaped too and shown as text.
        const QString escaped = run.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += run.matched ? QStringLiteral("<span style=\"background-color: rgba(255,235,59,0.4); font-weight: 600;\">%1</span>")
                                  .arg(escaped)
                            : escaped;
    }
    // Rich text would fold runs of blanks and drop leading ones: a note shows
    // its spacing (indented lines, aligned figures) as it was written.
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">%1</span>").arg(html);
}

constexpr int kNotesIconSize = 20;

QToolButton* notesIconButton(QWidget* parent, const QString& name, char16_t icon, const QColor& color, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // Drawn at the size the button shows it: a theme-coloured glyph shown
    // smaller than it was drawn came out cut (a pencil's tip, half the
    // attachments' stack).
    button->setIcon(MaterialIcons::icon(icon, color, kNotesIconSize));
    button->setIconSize(QSize(kNotesIconSize, kNotesIconSize));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Builds the parts that stay for the tab's whole life: the header, the search row and the empty
// body_. Later changes replace only what is inside body_, so the search field keeps its text and
// focus while the user types.
NotesTab::NotesTab(std::shared_ptr<ContactPrompts> prompts, NotesTabTexts texts, QWidget* parent)
    : QWidget(parent), prompts_(std::move(prompts)), texts_(texts)
{
    setObjectName(QStringLiteral("notesTab"));
    const auto& theme = AppTheme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(ScreenParts::sectionTitle(text(texts_.title), this), 1);
    auto* add = notesIconButton(this, QStringLiteral("addNote"), 0xe145, theme.scheme.primary, contactText("Add Note", "إضافة ملاحظة"));
    add->setAutoRaise(false);
    if (texts_.labelledAdd) {
        add->setText(add->toolTip());
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    connect(add, &QToolButton::clicked, this, &NotesTab::showAddNoteDialog);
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
    // Typing filters the notes already in memory; the source is not read again.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        query_ = t;
        rebuild();
    });
    searchRow->addWidget(search_, 1);
    auto* all = notesIconButton(searchRow_, QStringLiteral("viewAttachments"), 0xe413, theme.scheme.primary,
                           contactText("View Attachments", "عرض المرفقات"));
    all->setAutoRaise(false);
    connect(all, &QToolButton::clicked, this, &NotesTab::showAllAttachments);
    searchRow->addWidget(all);
    column->addWidget(searchRow_);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    column->addWidget(body_);
    column->addStretch();
    // Has to come last, since rebuild() uses searchRow_, body_ and the body's layout.
    rebuild();
}

QString NotesTab::text(const NotesTabTexts::Pair& pair) { return contactText(pair.first, pair.second); }

NotesTab::~NotesTab()
{
    // The notes dialog is a child of the window, not of this tab, so it would stay open after the
    // tab is gone. Deletion is deferred because the tab may be destroyed while an event of that
    // dialog is still being handled.
    if (dialog_) dialog_->deleteLater();
}

// Shows the waiting state at once and reads the notes in the next turn of the event loop, so the
// screen can change before a slow read blocks the UI thread. The previous source is destroyed by
// the assignment; callbacks of editors still open compare their pointer with source_ before they
// use it.
void NotesTab::setSource(std::unique_ptr<NotesSource> source)
{
    source_ = std::move(source);
    notes_.clear();
    loading_ = true;
    {
        // Without the block, clearing the field would emit textChanged and rebuild the body an
        // extra time. Since the handler does not run, query_ is cleared by hand below.
        const QSignalBlocker block(search_);
        search_->clear();
    }
    query_.clear();
    rebuild();
    // Two quick calls queue two loads. The first finds its number behind generation_ (1 against 2)
    // and does nothing, so the notes are read once, from the newest source.
    const int generation = ++generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) loadNotes();
    });
}

// Runs after setSource() and after each successful write. If listNotes() throws, the assignment
// does not happen and notes_ keeps what it had: nothing after a change of record, the former list
// after a write. Loading ends and notesChanged() is emitted in either case, so the spinner cannot
// stay and listeners are always told.
void NotesTab::loadNotes()
{
    if (source_) {
        try {
            notes_ = source_->listNotes();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading notes"), error);
        }
    }
    loading_ = false;
    rebuild();
    emit notesChanged();
}

// A note passes when its text or its author contains the query. One found by author alone is shown
// with nothing marked, because only the note's text is highlighted.
std::vector<NoteListing> NotesTab::shownNotes() const
{
    if (query_.isEmpty()) return notes_;
    std::vector<NoteListing> shown;
    for (const auto& n : notes_)
        if (searchTextContains(n.note, query_) || searchTextContains(n.createdBy.value_or(QString()), query_))
            shown.push_back(n);
    return shown;
}

// Goes through the field so that textChanged sets query_ and redraws. Setting the text it already
// has emits nothing and changes nothing.
void NotesTab::setSearchQuery(const QString& query) { search_->setText(query); }

// Serves both the tab and the notes dialog, so the parent is passed in. `offerAdd` is off for a
// search without matches, where notes do exist.
QWidget* NotesTab::emptyState(QWidget* parent, char16_t icon, const QString& message, bool offerAdd)
{
    const auto& theme = AppTheme::current();
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->addWidget(ScreenParts::icon(icon, theme.colors.iconMuted, 48, box), 0, Qt::AlignCenter);
    auto* label = new QLabel(message, box);
    label->setObjectName(QStringLiteral("notesEmptyText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
    v->addWidget(label, 0, Qt::AlignCenter);
    if (offerAdd) {
        auto* first = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.primary, 18),
                                      text(texts_.addFirst), box);
        first->setObjectName(QStringLiteral("addFirstNote"));
        first->setFlat(true);
        connect(first, &QPushButton::clicked, this, &NotesTab::showAddNoteDialog);
        v->addWidget(first, 0, Qt::AlignCenter);
    }
    return box;
}

// Empties the body and fills it with exactly one of four things, tested in this order: the
// spinner, the "no notes" state, the "no match" state or the cards. Loading comes first because
// notes_ is also empty then, and "No notes yet" would be shown too early.
void NotesTab::rebuild()
{
    ScreenParts::clearLayout(body_);
    // The cast relies on the constructor giving body_ a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // This looks at the loaded notes and not at the filtered ones: a query without matches must
    // leave the field visible, or the user could not clear it.
    searchRow_->setVisible(!notes_.empty());
    if (loading_) {
        auto* wait = new BusySpinner(28, body_);
        wait->setObjectName(QStringLiteral("notesLoading"));
        column->addWidget(wait, 0, Qt::AlignCenter);
        wait->show();
        return;
    }
    if (notes_.empty()) {
        column->addWidget(emptyState(body_, 0xe06f, contactText("No notes yet", "لا توجد ملاحظات بعد"), true));
        return;
    }
    const auto shown = shownNotes();
    if (shown.empty()) {
        column->addWidget(
            emptyState(body_, 0xea76, contactText("No notes match your search", "لا توجد ملاحظات مطابقة للبحث"), false));
        return;
    }
    for (const auto& note : shown) column->addWidget(buildCard(note, body_, query_, false));
}

// Makes a card for the tab or for the notes dialog. `inDialog` changes only the way Edit goes;
// deleteNote() finds out by itself whether the dialog is open.
QWidget* NotesTab::buildCard(const NoteListing& note, QWidget* parent, const QString& query, bool inDialog)
{
    const auto& theme = AppTheme::current();
    QFrame* card = ScreenParts::card(parent, QStringLiteral("noteCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 10);
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("noteText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("border: none; font-size: 14px;"));
    text->setText(highlightedNoteHtml(note.note, query));
    column->addWidget(text);
    if (!note.attachmentNames.isEmpty()) {
        // Many attachments wrap onto further rows instead of widening the card.
        auto* chipBox = new QWidget(card);
        chipBox->setObjectName(QStringLiteral("attachmentChips"));
        auto* chips = new FlowLayout(chipBox, 6, FlowLayout::Asks::widestItem);
        chips->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < note.attachmentNames.size(); ++i) {
            // value(i) gives an empty type when there are fewer types than names; such a chip gets
            // the file symbol.
            auto* chip = makeAttachmentChip(note.attachmentNames[i], note.attachmentTypes.value(i), theme.scheme.primary, 14,
                                            15, 12, card);
            const qint64 id = note.id;
            // The chip keeps only the note's id and the position. The contents are read when it is
            // clicked, so showing the list never loads them.
            connect(chip, &QPushButton::clicked, this, [this, id, i] { showAttachment(id, i); });
            chips->addWidget(chip);
        }
        column->addWidget(chipBox);
    }
    auto* bottom = new QHBoxLayout;
    const QColor muted = theme.colors.textSecondary;
    bottom->addWidget(ScreenParts::icon(0xe192, muted, 14, card));
    auto* time = new QLabel(ContactFormats::noteCardTime(note.createdAt), card);
    time->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(muted.name()));
    bottom->addWidget(time);
    if (note.createdBy && !note.createdBy->isEmpty()) {
        bottom->addSpacing(8);
        bottom->addWidget(ScreenParts::icon(0xe7fd, muted, 14, card));
        auto* author = new QLabel(*note.createdBy, card);
        author->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px;").arg(muted.name()));
        bottom->addWidget(author);
    }
    bottom->addStretch();
    auto* edit = notesIconButton(card, QStringLiteral("editNote"), 0xe3c9, muted, contactText("Edit", "تعديل"));
    // The note is captured by value, since a reload replaces notes_ and deletes this card while
    // the editor's answer may still be to come. From the dialog, the editor opens only after the
    // dialog is closed, and the dialog returns when the editor is done.
    connect(edit, &QToolButton::clicked, this, [this, note, inDialog] {
        if (!inDialog) return editNote(note, {});
        aroundNotesDialog([this, note](std::function<void()> done) { editNote(note, std::move(done)); });
    });
    auto* remove = notesIconButton(card, QStringLiteral("deleteNote"), 0xe872, theme.scheme.error, contactText("Delete", "حذف"));
    connect(remove, &QToolButton::clicked, this, [this, note] { deleteNote(note); });
    bottom->addWidget(edit);
    bottom->addWidget(remove);
    column->addLayout(bottom);
    return card;
}

// The tab's button, the dialog's button and the "add first" button all end here, so the way is
// chosen by whether the notes dialog is visible and not by the sender.
void NotesTab::showAddNoteDialog()
{
    if (!dialog_ || !dialog_->isVisible()) return addNote({});
    aroundNotesDialog([this](std::function<void()> done) { addNote(std::move(done)); });
}

void NotesTab::showEditNoteDialog(const NoteListing& note) { editNote(note, {}); }

// Closes the notes dialog, runs `work` and hands it a callback that opens the dialog again, filled
// from the current notes_ and with the last subtitle. `work` must call it on every path after
// which the dialog should return. Closing only schedules the deletion, so the dialog's button
// whose click led here outlives this call.
void NotesTab::aroundNotesDialog(const std::function<void(std::function<void()>)>& work)
{
    if (dialog_) dialog_->close();
    QPointer<NotesTab> self(this);
    work([self] {
        if (self) self->showNotesDialog(self->dialogSubtitle_);
    });
}

// `done` is empty when the call comes from the tab itself; from the notes dialog it reopens that
// dialog. Without a source nothing opens and `done` is not called.
void NotesTab::addNote(std::function<void()> done)
{
    if (!source_) return;
    QPointer<NotesTab> self(this);
    // The raw pointer identifies the record the editor was opened for; it is used only after it
    // has been found equal to source_.
    NotesSource* source = source_.get();
    prompts_->editNote(this, contactText("Add Note", "إضافة ملاحظة"), {},
                       [self, source, done = std::move(done)](std::optional<NoteDraft> draft) {
                           // Another record since the editor opened: the note is not its.
                           if (!self || self->source_.get() != source) return;
                           if (draft) {
                               try {
                                   source->addNote(draft->note, AppDatabase::currentUsername(),
                                                   {draft->names, draft->data, draft->types});
                                   // The list is read again at once, while the success message
                                   // waits for whenDurable(): the user sees the new note first and
                                   // is told of success only when it is on the disk.
                                   self->loadNotes();
                                   EnhancedSnackBar::showSuccessOnceDurable(self, source->whenDurable(), contactText("Note added", "تمت إضافة الملاحظة"));
                               } catch (const std::exception& error) {
                                   AppLogger::e(QStringLiteral("Error adding note"), error);
                                   EnhancedSnackBar::showError(self, contactText("Error adding note", "خطأ في إضافة الملاحظة"));
                               }
                           }
                           // Reached after a save, a failed save and a cancel alike, so the notes
                           // dialog comes back in each of these cases.
                           if (done) done();
                       });
}

// Works like addNote(), but starts from the stored note. Attachment contents are not part of a
// listing, so they are loaded here, and only when the listing names some.
void NotesTab::editNote(const NoteListing& note, std::function<void()> done)
{
    if (!source_) return;
    NoteDraft initial;
    initial.note = note.note;
    if (!note.attachmentNames.isEmpty()) {
        const NoteAttachments a = source_->loadAttachments(note.id, QStringLiteral("Error decoding attachments"));
        initial.names = a.names;
        initial.data = a.data;
        initial.types = a.types;
    }
    QPointer<NotesTab> self(this);
    NotesSource* source = source_.get();
    const qint64 id = note.id;
    // `initial` is copied into the callback to be compared with the draft later. Suppose three
    // attachments are stored and two can be read: `initial` has two, an unchanged draft has the
    // same two, and the update passes empty lists instead of those two.
    prompts_->editNote(this, text(texts_.editTitle), initial,
                       [self, source, id, initial, done = std::move(done)](std::optional<NoteDraft> draft) {
                           if (!self || self->source_.get() != source) return;
                           if (draft) {
                               // Attachments left as the editor got them are not written again:
                               // stored ones it could not read stay instead of being dropped.
                               const bool sameAttachments = draft->names == initial.names &&
                                                            draft->data == initial.data && draft->types == initial.types;
                               try {
                                   source->updateNote(id, draft->note,
                                                      sameAttachments ? NoteAttachmentLists{}
                                                                      : NoteAttachmentLists{draft->names, draft->data, draft->types});
                                   self->loadNotes();
                                   EnhancedSnackBar::showSuccessOnceDurable(self, source->whenDurable(),
                                                                            contactText("Note updated", "تم تحديث الملاحظة"));
                               } catch (const std::exception& error) {
                                   AppLogger::e(QStringLiteral("Error updating note"), error);
                                   EnhancedSnackBar::showError(self, contactText("Error updating note", "خطأ في تحديث الملاحظة"));
                               }
                           }
                           if (done) done();
                       });
}

// Asks first and then deletes by id. A refusal, a closed tab or another record in the meantime
// ends it without any change or message.
void NotesTab::deleteNote(const NoteListing& note)
{
    if (!source_) return;
    QPointer<NotesTab> self(this);
    NotesSource* source = source_.get();
    const qint64 id = note.id;
    // An open notes dialog blocks the window under it, so the question has to belong to that
    // dialog for the user to be able to answer it.
    QWidget* asker = dialog_ && dialog_->isVisible() ? static_cast<QWidget*>(dialog_.data()) : this;
    prompts_->confirm(asker, contactText("Delete Note", "حذف الملاحظة"),
                      contactText("Are you sure you want to delete this note?", "هل أنت متأكد من حذف هذه الملاحظة؟"),
                      contactText("Delete", "حذف"), [self, source, id](bool yes) {
                          if (!self || !yes || self->source_.get() != source) return;
                          try {
                              source->deleteNote(id);
                          } catch (const std::exception&) {
                              // Logged by the service; a silent failure would look like success.
                              EnhancedSnackBar::showError(self, contactText("Error deleting note", "خطأ في حذف الملاحظة"));
                              return;
                          }
                          // The reload comes before the dialog is reopened, because the new dialog
                          // takes its cards from notes_. After a failed delete neither happens,
                          // and an open dialog stays as it is.
                          self->loadNotes();
                          // The open notes dialog lists what it was opened with: open it afresh.
                          if (self->dialog_ && self->dialog_->isVisible())
                              self->aroundNotesDialog([](std::function<void()> done) { done(); });
                      });
}

// `index` is the chip's position among the listed names, while loadAttachments() returns only as
// many as it could pair with contents. With three names and two pairs, a click on the third chip
// (index 2) meets a size of 2 and gives the error message.
void NotesTab::showAttachment(qint64 noteId, int index)
{
    if (!source_) return;
    const NoteAttachments a = source_->loadAttachments(noteId, QStringLiteral("Error parsing note attachments"));
    if (index >= a.size()) {
        EnhancedSnackBar::showError(this, contactText("Error opening file", "خطأ في فتح الملف"));
        return;
    }
    AttachmentDialogs::showDetails(this, prompts_, {a.names[index], a.data[index], a.types[index], {}});
}

// Collects from notes_, so a search in progress does not narrow the result. The contents of one
// note after another are read on the UI thread; notes that name no attachments are skipped to save
// the read.
void NotesTab::showAllAttachments()
{
    if (!source_) return;
    std::vector<AttachmentInfo> all;
    for (const auto& note : notes_) {
        if (note.attachmentNames.isEmpty()) continue;
        const NoteAttachments a = source_->loadAttachments(note.id, QStringLiteral("Error parsing note attachments"));
        // Each attachment carries an excerpt of its note, so that in the common list it can be
        // told where it belongs. showAttachment() leaves that field empty.
        for (int i = 0; i < a.size(); ++i)
            all.push_back({a.names[i], a.data[i], a.types[i], ContactFormats::noteExcerpt(note.note)});
    }
    AttachmentDialogs::showAll(this, prompts_, std::move(all));
}

QDialog* NotesTab::notesDialog() const { return dialog_; }

// Keeps the subtitle, because aroundNotesDialog() has no other source for it when it reopens the
// dialog. A dialog already open is closed first, so that two do not stand side by side.
void NotesTab::showNotesDialog(const QString& subtitle)
{
    dialogSubtitle_ = subtitle;
    if (dialog_) dialog_->close();
    // The window is the parent, so the dialog is not destroyed with this tab by Qt; the tab's
    // destructor takes care of it.
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("notesDialog"));
    // A window does not take its parent's direction by itself.
    dialog->setLayoutDirection(layoutDirection());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text(texts_.title));
    dialog->resize(620, 640);
    fillNotesDialog(dialog);
    dialog_ = dialog;
    dialog->open();
}

// Fills a new dialog once. rebuild() redraws only the tab's own body, so a dialog that should show
// changed notes has to be opened afresh.
void NotesTab::fillNotesDialog(QDialog* dialog)
{
    const auto& theme = AppTheme::current();
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(ScreenParts::icon(0xe06f, theme.scheme.primary, 28, dialog));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(text(texts_.title), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    auto* subtitle = new QLabel(dialogSubtitle_, dialog);
    subtitle->setObjectName(QStringLiteral("notesDialogSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* add = notesIconButton(dialog, QStringLiteral("dialogAddNote"), 0xe147, theme.scheme.primary,
                           contactText("Add Note", "إضافة ملاحظة"));
    // Connected to the tab and not to the dialog: showAddNoteDialog() closes this dialog for the
    // time of the editor and brings up a new one afterwards.
    connect(add, &QToolButton::clicked, this, &NotesTab::showAddNoteDialog);
    auto* close = notesIconButton(dialog, QStringLiteral("dialogClose"), 0xe5cd, theme.colors.textSecondary,
                             contactText("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    header->addWidget(add);
    header->addWidget(close);
    column->addLayout(header);
    if (loading_) {
        auto* wait = new BusySpinner(28, dialog);
        wait->setObjectName(QStringLiteral("notesLoading"));
        column->addWidget(wait, 1, Qt::AlignCenter);
        return;
    }
    if (notes_.empty()) {
        column->addWidget(emptyState(dialog, 0xe06f, contactText("No notes yet", "لا توجد ملاحظات بعد"), true), 1);
        return;
    }
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // The dialog lists every loaded note and marks nothing, whatever is typed in the tab's search
    // field. The last argument makes Edit close and reopen the dialog.
    for (const auto& note : notes_) cards->addWidget(buildCard(note, list, {}, true));
    // Takes up the spare height, so a few cards stay at the top with their natural height instead
    // of being spread over the dialog.
    cards->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

}  // namespace orvo

#include "moc_notes_tab.cpp"
