/*
 * Shows the latest read notes of the selected contact and lets the user add one or open an
 * attachment. showContact() records the selection and schedules loadNotes(), which stores the
 * result in byContact_ under the contact's id. rebuild() then redraws the count, body and footer
 * from that map and the loading_ flag. Adding a note goes through the prompts and ends in
 * loadNotes() again, so what is shown comes from the database and not from the draft.
 */
#include "app/features/contacts/pages/contact_notes_section.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/note_chips.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/theme_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The section's faint primary tint.
QColor sectionTint()
{
    QColor tint = AppTheme::current().scheme.primary;
    // Being almost transparent, the tint takes its final colour from the ground beneath, which is
    // why mutedTone() blends it with a ground before judging contrast.
    tint.setAlphaF(0.05);
    return tint;
}

// The muted tone, deepened until its small text reads on the tint over
// either ground the section stands on (the page or a card).
QColor mutedTone()
{
    const ThemeData& theme = AppTheme::current();
    const QColor tint = sectionTint();
    // The tone found for the page is the starting point for the card, so a single colour serves
    // both grounds.
    return readableTone(readableTone(theme.colors.textSecondary, toneOver(tint, theme.pageBackground)),
                        toneOver(tint, theme.components.card.color));
}

// The colour is fixed in the style sheet when the label is made, so a label has to be built anew
// to follow a theme change.
QLabel* mutedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent; font-size: 11px; color: %1;")
                             .arg(mutedTone().name()));
    return label;
}

QFrame* line(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return rule;
}

// Empties the body at once: the old items leave the tree now (so nothing
// finds them) and are deleted once the event that rebuilt the body is done.
void clearBody(QWidget* body)
{
    // takeAt() hands the layout item to the caller, and deleting that item does not delete its
    // widget. The two are therefore released separately.
    while (QLayoutItem* item = body->layout()->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // A rebuild can be set off by a click inside the body, so the widget must outlive the
            // running event.
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace

// The header, body and footer are built once, and later updates only refill them. The call to
// rebuild() comes after all of them because it uses the count, the Add chip, the body, the footer
// and its chip.
ContactNotesSection::ContactNotesSection(AppDatabase* db, std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QFrame(parent), prompts_(std::move(prompts)), db_(db)
{
    setObjectName(QStringLiteral("notesSection"));
    const QColor primary = AppTheme::current().scheme.primary;
    const QColor tint = sectionTint();
    // The selector matches the object name set above, which keeps the border and tint off the
    // child widgets. The border is the primary colour at alpha 50 of 255.
    setStyleSheet(QStringLiteral("#notesSection { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(tint.name(QColor::HexArgb), QColor(primary.red(), primary.green(), primary.blue(), 50).name(QColor::HexArgb)));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 8);
    v->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(ScreenParts::icon(0xe26c, primary, 18, this));
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(contactText("Notes", "ملاحظات")), this);
    title->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    header->addWidget(title);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("notesCount"));
    count_->setStyleSheet(QStringLiteral("border: none; background: %1; color: %2; border-radius: 8px; "
                                         "padding: 1px 7px; font-size: 11px; font-weight: 600;")
                              .arg(primary.name(), AppTheme::current().scheme.onPrimary.name()));
    // Centred on the row, not stretched to the Add chip's height.
    header->addWidget(count_, 0, Qt::AlignVCenter);
    header->addStretch();
    add_ = makeFlatChip(MaterialIcons::icon(0xe145, primary, 14), contactText("Add", "إضافة"), QStringLiteral("addNoteChip"),
                        this);
    connect(add_, &QPushButton::clicked, this, &ContactNotesSection::showAddNoteDialog);
    header->addWidget(add_);
    v->addLayout(header);
    body_ = new QWidget(this);
    // The layout installs itself on body_; rebuild() later casts it back to QVBoxLayout, so it
    // must stay of that type.
    new QVBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(body_);
    footer_ = new QWidget(this);
    auto* f = new QVBoxLayout(footer_);
    f->setContentsMargins(0, 0, 0, 0);
    f->addWidget(line(footer_));
    // The chip starts without text; rebuild() fills it in and decides whether the footer shows.
    viewAll_ = makeFlatChip({}, {}, QStringLiteral("notesViewAll"), footer_);
    connect(viewAll_, &QPushButton::clicked, this, &ContactNotesSection::viewAllRequested);
    f->addWidget(viewAll_);
    v->addWidget(footer_);
    rebuild();
    // The muted lines' tone is worked out from the theme: made again in a new one.
    ThemeChange::whenApplied(this, [this] { rebuild(); });
}

// Returns a copy, which is empty with no contact selected or when nothing has been stored for the
// contact yet.
std::vector<ContactNoteListing> ContactNotesSection::notes() const
{
    return contactId_ ? byContact_.value(*contactId_) : std::vector<ContactNoteListing>{};
}

// Counts the direct children of the body by object name. It is right immediately after a rebuild
// because clearBody() detaches the old items without waiting for their deletion.
int ContactNotesSection::shownItems() const
{
    return int(body_->findChildren<QWidget*>(QStringLiteral("notesSectionItem"), Qt::FindDirectChildrenOnly).size());
}

void ContactNotesSection::showContact(const std::optional<QString>& contactId)
{
    contactId_ = contactId;
    // A selected contact shows the spinner until its read ends, even when the map already holds an
    // earlier list for it. With no contact there is nothing to wait for.
    loading_ = contactId.has_value();
    rebuild();
    // Selecting A and then B before the event loop runs gives generations 1 and 2. A's timer finds
    // 2 and does nothing, so only B is read.
    const quint64 generation = ++generation_;
    // Read after the selection is shown, so moving through the list stays quick.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) loadNotes();
    });
}

// Reads on the calling thread, either from the timer of showContact() or directly after a note was
// added.
void ContactNotesSection::loadNotes()
{
    // Without a contact or a database the section settles on the empty state.
    if (!contactId_ || !db_) {
        loading_ = false;
        rebuild();
        return;
    }
    try {
        // The read replaces the contact's stored list as a whole; an exception leaves the map as
        // it was.
        byContact_.insert(*contactId_, ContactNotesService(*db_).getNotesByContactId(*contactId_));
    } catch (const std::exception& error) {
        // The service logged the read; the last list stays.
        AppLogger::e(QStringLiteral("Error loading contact notes"), error);
    }
    // Cleared after success and failure alike, or a failed read would leave the spinner turning.
    loading_ = false;
    rebuild();
}

// Redraws from the current state without touching the database, so it can be called at any time
// after construction.
void ContactNotesSection::rebuild()
{
    const std::vector<ContactNoteListing> list = notes();
    // The badge gives the full number of notes, while the loop below stops at kShownNotes.
    count_->setText(QString::number(list.size()));
    count_->setVisible(!list.empty());
    // A note needs a contact to belong to.
    add_->setEnabled(contactId_.has_value());
    clearBody(body_);
    auto* v = static_cast<QVBoxLayout*>(body_->layout());
    // Loading is tested before emptiness, so a contact whose notes have not arrived yet isn't
    // announced as having none.
    if (loading_) {
        auto* wait = new BusySpinner(18, body_);
        wait->setObjectName(QStringLiteral("notesLoading"));
        v->addWidget(wait, 0, Qt::AlignCenter);
        wait->show();
    } else if (list.empty()) {
        auto* none = mutedText(contactText("No notes yet", "لا توجد ملاحظات بعد"), body_);
        none->setObjectName(QStringLiteral("notesEmpty"));
        v->addWidget(none);
    } else {
        for (std::size_t i = 0; i < list.size() && i < std::size_t(kShownNotes); ++i) v->addWidget(buildItem(list[i], body_));
    }
    const QString more = ContactFormats::viewAllText(int(list.size()), contactScreensAreArabic());
    viewAll_->setText(more);
    // An empty text from the formatter means there is nothing further to view, and the footer goes
    // with its rule.
    footer_->setVisible(!more.isEmpty());
}

// Builds one note: a rule, the author and time, the text, then a row of chips if it has
// attachments. The object name set here is what shownItems() looks for.
QWidget* ContactNotesSection::buildItem(const ContactNoteListing& note, QWidget* parent)
{
    const auto& theme = AppTheme::current();
    auto* item = new QWidget(parent);
    item->setObjectName(QStringLiteral("notesSectionItem"));
    auto* v = new QVBoxLayout(item);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(3);
    v->addWidget(line(item));
    auto* top = new QHBoxLayout;
    top->addWidget(ScreenParts::icon(0xe7fd, theme.colors.textSecondary, 12, item));
    auto* author = mutedText(note.createdBy.value_or(contactText("Unknown", "غير معروف")), item);
    author->setObjectName(QStringLiteral("noteAuthor"));
    // The author's name is data as well, so it is kept from being read as markup.
    author->setTextFormat(Qt::PlainText);
    top->addWidget(author);
    top->addSpacing(8);
    top->addWidget(ScreenParts::icon(0xe192, theme.colors.textSecondary, 12, item));
    auto* when = mutedText(ContactFormats::sidePanelTime(note.createdAt), item);
    when->setObjectName(QStringLiteral("noteTime"));
    top->addWidget(when);
    top->addStretch();
    v->addLayout(top);
    auto* text = new QLabel(note.note, item);
    text->setObjectName(QStringLiteral("noteText"));
    // The note as typed: "<b>" in it is no markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // At most two lines of the note.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    v->addWidget(text);
    if (!note.attachmentNames.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (int i = 0; i < note.attachmentNames.size(); ++i) {
            // value(i) yields an empty type when the type list is shorter than the name list,
            // where operator[] would go out of range.
            auto* chip = makeAttachmentChip(note.attachmentNames[i], note.attachmentTypes.value(i), theme.scheme.primary, 12,
                                            12, 9, item);
            chip->setToolTip(plainToolTip(note.attachmentNames[i]));
            // The click comes long after the list that `note` refers to has gone, so the id is
            // copied for the lambda. The attachment is identified by this id and its position in
            // the note.
            const qint64 id = note.id;
            connect(chip, &QPushButton::clicked, this, [this, id, i] { showAttachment(id, i); });
            chips->addWidget(chip);
        }
        chips->addStretch();
        v->addLayout(chips);
    }
    return item;
}

// The prompt answers through a callback, possibly after the selection has moved on. The contact's
// id is therefore copied first, and the note goes to the contact the dialog was opened for.
void ContactNotesSection::showAddNoteDialog()
{
    if (!contactId_ || !db_) return;
    const QString contactId = *contactId_;
    QPointer<ContactNotesSection> self(this);
    prompts_->editNote(this, contactText("Add Note", "إضافة ملاحظة"), {},
                       [self, contactId](std::optional<NoteDraft> draft) {
                           // No draft means nothing is to be added; a section that has gone in the
                           // meantime is left alone too.
                           if (!self || !draft) return;
                           try {
                               ContactNotesService(*self->db_)
                                   .addNote(contactId, AppDatabase::currentUsername(), draft->note,
                                            {draft->names, draft->data, draft->types});
                           } catch (const std::exception& error) {
                               // On failure the error is logged and shown, and the list stays as
                               // it was without a new read.
                               AppLogger::e(QStringLiteral("Error adding note"), error);
                               EnhancedSnackBar::showError(self, contactText("Error adding note", "خطأ في إضافة الملاحظة"));
                               return;
                           }
                           // The list shown stays until the new one is read.
                           if (self->contactId_ == contactId) self->loadNotes();
                           // Reported even if another contact is selected by now, since the note
                           // was stored either way; only the reload depends on the selection.
                           EnhancedSnackBar::showSuccessOnceDurable(self, self->db_->connection().whenDurable(),
                                                                  contactText("Note added", "تمت إضافة الملاحظة"));
                       });
}

// The attachment contents are read on the click and are not kept with the listed notes.
void ContactNotesSection::showAttachment(qint64 noteId, int index)
{
    if (!db_) return;
    const NoteAttachments a = ContactNotesService(*db_)
                                  .loadAttachments(noteId, QStringLiteral("Error parsing note attachments"));
    // The stored attachments are read afresh and may be fewer than the chips drawn earlier: with
    // one entry left, index 1 ends in the error message.
    if (index >= a.size()) {
        EnhancedSnackBar::showError(this, contactText("Error opening file", "خطأ في فتح الملف"));
        return;
    }
    // Name, data and type are parallel lists, so the same index picks the parts of one attachment.
    AttachmentDialogs::showDetails(this, prompts_, {a.names[index], a.data[index], a.types[index], {}});
}

}  // namespace orvo

#include "moc_contact_notes_section.cpp"
