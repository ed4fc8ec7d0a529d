/*
 * Shows one student on two stacked pages: the details, built once and refilled, and the account
 * statement, built anew from the same data. setData stores the data, refills the details and marks
 * the statement stale; showStatement rebuilds the statement when needed and switches pages. Both
 * pages read data_, so it has to be in place before either is filled. Clicks leave as signals for
 * the owner to act on: the panel does not switch to the statement by itself, it asks through
 * statementRequested and waits for showStatement.
 */
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/features/nursery/widgets/panel_text.h"

#include "app/features/nursery/widgets/student_panel_summary.h"
#include "app/features/shared_contacts/services/note_attachments.h"
#include "app/l10n/calendar_locale.h"
#include "app/l10n/program_language.h"
#include "app/services/money/currency_service.h"
#include "app/models/order_type.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

QString studentFullName(const db::Student& s) { return s.firstName + QLatin1Char(' ') + s.lastName; }

// A label that keeps the heights it measured for its text at a few widths:
// a layout pass asks a wrapped label's height many times at the same widths,
// and each answer laid the text out again (most of showing the panel).
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Looks for an earlier answer under the same text, font, margins and width, and measures only
    // when there is none. A change to one of those four simply misses, so nothing has to clear the
    // cache. Other settings that affect the height, such as word wrap, are not in the key and
    // belong before the first measuring.
    int heightForWidth(int width) const override
    {
        const Key key{text(), font(), contentsMargins(), width};
        for (const auto& [k, h] : cached_)
            if (k == key) return h;
        const int h = QLabel::heightForWidth(width);
        // The oldest answer makes room, and a hit does not renew its place: with widths 200, 210,
        // 220 and 230 kept, measuring 240 drops 200.
        if (cached_.size() == kKept) cached_.erase(cached_.begin());
        cached_.push_back({key, h});
        return h;
    }

private:
    // What an answer depends on. The defaulted comparison covers the four fields, so a field added
    // here takes part in the lookup by itself.
    struct Key {
        QString text;
        QFont font;
        QMargins margins;
        int width = 0;
        bool operator==(const Key&) const = default;
    };
    static constexpr std::size_t kKept = 4;
    // Oldest first, at most kKept entries; mutable because heightForWidth is const and still fills
    // it.
    mutable std::vector<std::pair<Key, int>> cached_;
};

// The panel's card: a rounded outline painted here. A style sheet of its own
// on each card made every widget inside it resolve its style again.
class PanelCard : public QFrame {
public:
    explicit PanelCard(QWidget* parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("studentPanelCard"));
        setContentsMargins(1, 1, 1, 1);  // inside the outline, as a bordered frame has it
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 30), 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the half pixel inset puts the line fully on the
        // outermost pixels. On a card 100 px wide the path runs from 0.5 to 99.5 and paints the
        // first and last columns; without the inset half of the line would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

QFrame* panelCard(QWidget* parent) { return new PanelCard(parent); }

// The letter for a parent's avatar: "samir" gives "S", and an empty name gives the caller's
// placeholder.
QString initialOf(const QString& name, const QString& none)
{
    return name.isEmpty() ? none : name.left(1).toUpper();
}

// A phone by its digits alone: the record keeps "+961 70111222" where the
// contact keeps "+96170111222" for the same number.
QString phoneDigits(const QString& phone)
{
    // Nothing is added or guessed: "70111222" stays different from "96170111222". Two empty phones
    // compare equal, so in updateDetails the names alone then decide.
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit()) digits += c;
    return digits;
}

// The linked contact's card, with the message button when the contact can chat.
StudentPanelSummary::Parent primaryParent(const Contact& contact)
{
    StudentPanelSummary::Parent primary;
    primary.initial = initialOf(contact.name, QStringLiteral("?"));
    primary.name = contact.name;
    primary.phone = contact.phoneNumber.value_or(QString());
    primary.caption = inProgramLanguage("Primary Parent/Guardian", "ولي الأمر الأساسي");
    // Without a user name the button stays, to say why no chat can start.
    primary.button = true;
    primary.icon = 0xe158;  // mail
    primary.buttonTip = contact.username && !contact.username->isEmpty()
                            ? inProgramLanguage("Message", "رسالة")
                            : inProgramLanguage("No Orvo username: add one with Edit to send this contact messages.",
                                          "لا يوجد اسم مستخدم أورفو: أضفه من خلال التعديل لمراسلة جهة الاتصال هذه.");
    return primary;
}

// The parent typed on the record, with the call button when there is a phone.
// Without a linked contact it is the pupil's only parent, so the primary one.
StudentPanelSummary::Parent typedParent(const db::Student& s, bool onlyParent)
{
    // With no linked contact the placeholder is "?" and the caption says primary; beside one they
    // are "S" and secondary. The name may be empty when only a phone was typed, and the card then
    // still carries the number and its button.
    StudentPanelSummary::Parent secondary;
    secondary.initial = initialOf(s.parentName, onlyParent ? QStringLiteral("?") : QStringLiteral("S"));
    secondary.name = s.parentName;
    if (!s.parentPhone.isEmpty()) secondary.phone = formatPhoneWithFlag(s.parentPhone);
    secondary.caption = onlyParent ? inProgramLanguage("Primary Parent/Guardian", "ولي الأمر الأساسي") : inProgramLanguage("Secondary Parent/Guardian", "ولي الأمر الثانوي");
    secondary.button = !s.parentPhone.isEmpty();
    secondary.icon = 0xe0b0;  // call
    secondary.buttonTip = inProgramLanguage("Call", "اتصال");
    return secondary;
}

}  // namespace

// Builds the stack and the details page; the statement's scroll area stays empty until
// rebuildStatement first fills it. The details page is added first, which makes it the current
// one. The bodies follow the viewport's width and the horizontal bar is off, so content has to fit
// or wrap. buildDetails comes last because it needs the scroll area's viewport.
StudentSidePanel::StudentSidePanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    detailsScroll_ = new QScrollArea(views_);
    detailsScroll_->setWidgetResizable(true);
    detailsScroll_->setFrameShape(QFrame::NoFrame);
    detailsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statementScroll_ = new QScrollArea(views_);
    statementScroll_->setWidgetResizable(true);
    statementScroll_->setFrameShape(QFrame::NoFrame);
    statementScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    views_->addWidget(detailsScroll_);
    views_->addWidget(statementScroll_);
    layout->addWidget(views_);
    buildDetails();
}

// Takes US dollars and converts them before formatting; passing an amount already in the main
// currency would convert it twice.
QString StudentSidePanel::balanceText(double balanceUsd)
{
    return CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(balanceUsd));
}

// 18 present of 20 gives "18/20". A missing key reads as 0, so an empty map gives the dash, as
// loading does, and never "0/0".
QString StudentSidePanel::attendanceText(const QMap<QString, int>& stats, bool loading)
{
    const QString dash = QStringLiteral("\u2014");
    const int total = stats.value(QStringLiteral("total"));
    if (loading || total <= 0) return dash;
    return QStringLiteral("%1/%2").arg(stats.value(QStringLiteral("present"))).arg(total);
}

// Counts the notes left out, not the total: two notes more than kShownNotes gives "View All (+2)".
// The empty text for the other case is what makes updateNotes hide the button.
QString StudentSidePanel::viewAllText(int noteCount)
{
    if (noteCount <= kShownNotes) return {};
    return inProgramLanguage("View All", "عرض الكل") + QStringLiteral(" (+%1)").arg(noteCount - kShownNotes);
}

// Twelve characters still fit whole. The 14 of "attendance.pdf" become "attendanc...", nine and
// three dots, so a label is at most twelve long.
QString StudentSidePanel::chipLabel(const QString& name)
{
    return name.size() > 12 ? name.left(9) + QStringLiteral("...") : name;
}

// Turns a note's stored attachment fields into chips. Names and data must both be there; missing
// types are tolerated.
std::vector<NoteChip> StudentSidePanel::chipsOf(const db::StudentNote& note)
{
    if (!note.attachmentNames || note.attachmentNames->isEmpty() || !note.attachmentData ||
        note.attachmentData->isEmpty())
        return {};
    const NoteAttachments a = NoteAttachmentCodec::decode(note.attachmentNames, note.attachmentData,
                                                          note.attachmentTypes,
                                                          QStringLiteral("Error parsing note attachments"));
    std::vector<NoteChip> chips;
    // The lists are matched by index and may differ in length, so the loop also stops at the end
    // of the data. With three names, two data entries and one type, two chips come out, the second
    // with kOctetStream as its type.
    for (int i = 0; i < a.size() && i < int(a.data.size()); ++i) {
        const QString type = i < a.types.size() ? a.types[i] : QString::fromLatin1(kOctetStream);
        chips.push_back({chipLabel(a.names[i]), a.names[i], type, a.data[i]});
    }
    return chips;
}

// Either contact id will do, the student's own or the parent's; an id that is present but empty
// counts as none. updateDetails sets the balance caption only when this holds.
bool StudentSidePanel::hasBalance(const db::Student& s)
{
    return (s.contactId && !s.contactId->isEmpty()) || (s.parentContactId && !s.parentContactId->isEmpty());
}

// The order matters: updateDetails and rebuildStatement read data_, so it is replaced first. A
// statement that is not on screen is only marked stale, and showStatement builds it when it is
// asked for.
void StudentSidePanel::setData(StudentPanelData data)
{
    data_ = std::move(data);
    updateDetails();
    statementStale_ = true;
    if (statementShown()) rebuildStatement();
}

// Rebuilds before switching, so the old page does not come up first. Only a statement that is both
// on screen and up to date is kept; coming from the details it is built again even when not stale,
// and so takes the current language and theme.
void StudentSidePanel::showStatement(bool shown)
{
    if (shown && (statementStale_ || !statementShown())) rebuildStatement();
    views_->setCurrentWidget(shown ? statementScroll_ : detailsScroll_);
}

bool StudentSidePanel::statementShown() const { return views_->currentWidget() == statementScroll_; }

QStringList StudentSidePanel::shownTexts() const { return visibleTexts(views_->currentWidget()); }

// Walks the widgets depth first, in the order Qt holds the children, which is normally that of
// creation and not of position. A hidden widget is left out with everything below it.
QStringList StudentSidePanel::visibleTexts(const QWidget* root)
{
    QStringList out;
    for (const QObject* child : root->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // Layouts are children too and fail the cast. isHidden asks whether the widget itself was
        // hidden, so the texts can be read before the panel is on screen, where isVisible would be
        // false throughout.
        if (!w || w->isHidden()) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty()) out << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) out << b->text();
        // The summary paints its texts and has no labels for them, so it is asked for them
        // directly.
        if (const auto* summary = qobject_cast<const StudentPanelSummary*>(w)) out << summary->texts();
        out << visibleTexts(w);
    }
    return out;
}

// Runs once, from the constructor, before there is any data. It makes the widgets and their
// connections; the button texts stay empty until updateDetails sets them.
void StudentSidePanel::buildDetails()
{
    // Made in the viewport at its size: moving a built body there, and
    // measuring it first, cost more than building it.
    auto* body = new QWidget(detailsScroll_->viewport());
    body->resize(detailsScroll_->viewport()->size());
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addStretch();
    fullView_ = new QPushButton(body);
    fullView_->setObjectName(QStringLiteral("studentFullView"));
    connect(fullView_, &QPushButton::clicked, this, [this] { emit fullViewRequested(0); });
    close_ = new QToolButton(body);
    close_->setObjectName(QStringLiteral("studentPanelClose"));
    // Full View is filled with the primary: its glyph in the label's colour;
    // the close mark in the page's text colour. Both again after a theme switch.
    ThemeChange::follow(fullView_, [this] {
        // One follower, tied to fullView_, sets both icons, which is why close_ is created before
        // it is registered.
        fullView_->setIcon(MaterialIcons::icon(0xe89e, AppTheme::current().scheme.onPrimary, 16));  // open in new
        close_->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().scheme.onSurface, 16));
    });
    connect(close_, &QToolButton::clicked, this, &StudentSidePanel::closeRequested);
    header->addWidget(fullView_);
    header->addWidget(close_);
    col->addLayout(header);

    buildSummary(col, body);
    buildNotesSection(col, body);
    // Spare height collects under the cards instead of stretching them.
    col->addStretch();
    // The scroll area takes ownership of the body here. The layout has to be on it already, as
    // QScrollArea expects of a widget it is given.
    detailsScroll_->setWidget(body);
}

// Creates the painted summary and passes its requests on. The handlers look into data_ when they
// run, so the connections made once here serve whatever student setData brings later.
void StudentSidePanel::buildSummary(QVBoxLayout* outer, QWidget* body)
{
    summary_ = new StudentPanelSummary(body);
    connect(summary_, &StudentPanelSummary::messageRequested, this, [this] {
        // A contact without a user name is passed on as well, so the receiver has to deal with one
        // that cannot chat.
        if (data_.linkedContact) emit chatRequested(*data_.linkedContact);
    });
    // The phone comes from the record, not from the linked contact, because only the typed
    // parent's card is given the call button.
    connect(summary_, &StudentPanelSummary::callRequested, this,
            [this] { emit callRequested(data_.student.parentPhone); });
    connect(summary_, &StudentPanelSummary::attendanceRequested, this, &StudentSidePanel::attendanceRequested);
    connect(summary_, &StudentPanelSummary::balanceRequested, this, &StudentSidePanel::statementRequested);
    outer->addWidget(summary_);
}

// Builds the notes card with a fixed set of empty slots. updateNotes later fills or hides them, so
// a new student does not create note rows again; only the attachment chips are made anew.
void StudentSidePanel::buildNotesSection(QVBoxLayout* outer, QWidget* body)
{
    auto* c = panelCard(body);
    auto* col = new QVBoxLayout(c);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    const auto& theme = AppTheme::current();
    auto* notesIcon = new QLabel(c);
    notesIcon->setPixmap(MaterialIcons::pixmap(0xe06f, theme.scheme.primary, 18, devicePixelRatioF()));  // note
    header->addWidget(notesIcon);
    notesTitle_ = panelText<PanelLabel>(QString(), c, 11, true);
    header->addWidget(notesTitle_);
    notesCount_ = panelText<PanelLabel>(QString(), c, 8, true);
    notesCount_->setObjectName(QStringLiteral("notesCountBadge"));
    notesCount_->setAlignment(Qt::AlignCenter);
    // Keeps the badge of a one-digit count from shrinking to the width of its digit.
    notesCount_->setMinimumWidth(18);
    notesCount_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 0px 5px;")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    header->addWidget(notesCount_);
    header->addStretch();
    addNote_ = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.primary, 16), QString(), c);  // add
    // Outlined: without a background of its own it would take the filled look.
    addNote_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                           " border-radius: 6px; padding: 3px 10px; }")
                                .arg(theme.scheme.primary.name()));
    connect(addNote_, &QPushButton::clicked, this, &StudentSidePanel::addNoteRequested);
    header->addWidget(addNote_);
    col->addLayout(header);
    noNotes_ = panelText<PanelLabel>(QString(), c, 9);
    col->addWidget(noNotes_);
    for (NoteSlot& slot : notes_) {
        slot.item = new QWidget(c);
        auto* item = new QVBoxLayout(slot.item);
        item->setContentsMargins(0, 4, 0, 4);
        auto* meta = new QHBoxLayout;
        meta->setSpacing(4);
        const QColor muted = theme.colors.textSecondary;
        // Adds one icon and label pair to the slot's top row and returns the label, for the author
        // and the time. Word wrap is off so that either stays on one line.
        const auto metaPart = [&](char16_t icon) {
            auto* picture = new QLabel(slot.item);
            picture->setPixmap(MaterialIcons::pixmap(icon, muted, 12, devicePixelRatioF()));
            meta->addWidget(picture);
            QLabel* label = panelText<PanelLabel>(QString(), slot.item, 8);
            label->setWordWrap(false);
            meta->addWidget(label);
            return label;
        };
        slot.author = metaPart(0xe7fd);  // person
        meta->addSpacing(8);
        slot.time = metaPart(0xe192);  // clock
        meta->addStretch();
        item->addLayout(meta);
        slot.text = panelText<PanelLabel>(QString(), slot.item, 10);
        slot.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for two lines and a little air: with a line spacing of 17 px the limit is 38 px,
        // and the rest of a longer note is cut off. It is measured from the label's own font, so a
        // font change belongs before this line.
        slot.text->setMaximumHeight(slot.text->fontMetrics().lineSpacing() * 2 + 4);
        item->addWidget(slot.text);
        slot.chips = new QWidget(slot.item);
        // Chips wrap in the narrow panel instead of widening it.
        auto* chips = new FlowLayout(slot.chips, 6, FlowLayout::Asks::widestItem);
        chips->setContentsMargins(0, 0, 0, 0);
        // Hidden until updateChips finds attachments, so a note without any leaves no gap for
        // them.
        slot.chips->hide();
        item->addWidget(slot.chips);
        col->addWidget(slot.item);
    }
    viewAll_ = new QPushButton(c);
    viewAll_->setFlat(true);
    connect(viewAll_, &QPushButton::clicked, this, [this] { emit fullViewRequested(3); });
    col->addWidget(viewAll_);
    outer->addWidget(c);
}

// Refills the details page from data_: the header texts, one Content value for the summary, then
// the notes. The Content starts empty, so an optional part not set here, such as a parent or the
// group, does not linger from the previous student.
void StudentSidePanel::updateDetails()
{
    // Texts are set each time, not only at build: the language may have
    // changed since. An unchanged text costs nothing.
    const db::Student& s = data_.student;
    fullView_->setText(inProgramLanguage("Full View", "عرض كامل"));
    fullView_->setToolTip(inProgramLanguage("Full View", "عرض كامل"));
    close_->setToolTip(inProgramLanguage("Close", "إغلاق"));

    StudentPanelSummary::Content c;
    // Either name may be missing: "maya" with no last name gives "M", and with neither the
    // initials stay empty.
    if (!s.firstName.isEmpty()) c.initials += s.firstName.left(1).toUpper();
    if (!s.lastName.isEmpty()) c.initials += s.lastName.left(1).toUpper();
    // A decoded photo is kept while it stays the same.
    const QByteArray photo = s.photo.value_or(QByteArray());
    if (photo != avatarPhoto_) {
        // The bytes are remembered before decoding, so a photo that cannot be decoded is not tried
        // again at the next refill. The pixmap is cleared first, or the previous student's face
        // would stay when the new photo is absent or unreadable.
        avatarPhoto_ = photo;
        avatarPixmap_ = {};
        QImage image;
        if (!photo.isEmpty()) image.loadFromData(photo);
        // The shorter side becomes 48 and the longer one runs over: 400 x 300 gives 64 x 48. The
        // shape is kept and both sides cover the avatar.
        if (!image.isNull())
            avatarPixmap_ = QPixmap::fromImage(image.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    c.photo = avatarPixmap_;
    c.name = studentFullName(s);
    // statusText may be unset; the stored key in capitals stands in for it.
    c.status = data_.statusText ? data_.statusText(s.status) : s.status.toUpper();
    // The hue of the student cards' status chips.
    const AppColors& colors = appColors();
    // A status other than these three gets the secondary text colour, so a new one still has a
    // hue.
    c.statusColour = s.status == QLatin1String("active")      ? colors.success
                     : s.status == QLatin1String("inactive")  ? colors.warning
                     : s.status == QLatin1String("graduated") ? colors.info
                                                              : colors.textSecondary;
    c.group = data_.groupName;
    if (data_.linkedContact) c.primary = primaryParent(*data_.linkedContact);
    // The typed parent made into the linked contact is that contact: not shown twice.
    const bool sameAsPrimary = data_.linkedContact && data_.linkedContact->name.trimmed() == s.parentName.trimmed() &&
                               phoneDigits(data_.linkedContact->phoneNumber.value_or(QString())) == phoneDigits(s.parentPhone);
    // A typed name or a typed phone is enough for a card. With a linked contact of the same name,
    // "+961 70111222" on the record and "+96170111222" on the contact count as one parent and give
    // one card; a different number gives two. With no linked contact the typed parent is captioned
    // as the primary one.
    if ((!s.parentName.isEmpty() || !s.parentPhone.isEmpty()) && !sameAsPrimary)
        c.secondary = typedParent(s, !data_.linkedContact);
    c.attendanceCaption = inProgramLanguage("Attendance", "الحضور");
    c.attendanceValue = attendanceText(data_.attendance, data_.attendanceLoading);
    if (hasBalance(s)) c.balanceCaption = inProgramLanguage("Balance", "الرصيد");
    // While the balance loads, dots replace the figure, so data_ may still hold an earlier or zero
    // balance without its being shown.
    c.balanceValue = data_.balanceLoading ? QStringLiteral("...") : balanceText(data_.statement.balanceUsd);
    summary_->setContent(std::move(c));

    updateNotes();
}

// Puts the first kShownNotes notes into the slots in the order data_ has them. Nothing is sorted
// here, so the caller's order decides which notes appear.
void StudentSidePanel::updateNotes()
{
    const auto& notes = data_.notes;
    notesTitle_->setText(inProgramLanguage("Notes", "ملاحظات"));
    notesCount_->setVisible(!notes.empty());
    notesCount_->setText(QString::number(notes.size()));
    addNote_->setText(inProgramLanguage("Add", "إضافة"));
    noNotes_->setVisible(notes.empty());
    noNotes_->setText(inProgramLanguage("No notes yet", "لا توجد ملاحظات بعد"));
    for (std::size_t i = 0; i < std::size_t(kShownNotes); ++i) {
        NoteSlot& slot = notes_[i];
        // A slot past the last note is only hidden and keeps its old texts; the test below has to
        // come before notes[i] is read.
        slot.item->setVisible(i < notes.size());
        if (i >= notes.size()) continue;
        const db::StudentNote& note = notes[i];
        const QDateTime at = note.createdAt.toQDateTime().toLocalTime();
        // Arabic: Arabic month, Western digits, a 24-hour clock, as the program's other moments.
        const QString when = cardMoment(!programIsArabic(), at, QStringLiteral("MMM d, h:mm AP"));
        // Only a missing author reads "Unknown"; one stored as an empty text stays empty.
        slot.author->setText(note.createdBy.value_or(inProgramLanguage("Unknown", "غير معروف")));
        slot.time->setText(when);
        slot.text->setText(note.note);
        // From the panel's start whatever the note's own script: a Latin note
        // on an Arabic panel stood at the far (left) side, away from its author.
        slot.text->setAlignment(Qt::AlignAbsolute | Qt::AlignTop |
                                (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        updateChips(slot, note);
    }
    const QString more = viewAllText(int(notes.size()));
    viewAll_->setVisible(!more.isEmpty());
    viewAll_->setText(more);
}

// Replaces the slot's chips with those of the given note. The slot is reused for other notes, so
// the old buttons have to go even when the new note has no attachments.
void StudentSidePanel::updateChips(NoteSlot& slot, const db::StudentNote& note)
{
    const auto chips = chipsOf(note);
    QLayout* row = slot.chips->layout();
    const auto old = slot.chips->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    if (chips.empty() && old.isEmpty()) return;
    // Out of the panel at once, deleted later: a chip may be the button
    // whose click led here.
    for (QPushButton* b : old) {
        b->hide();
        // Leaving the parent also takes the button out of the layout and out of the next
        // findChildren, so a chip waiting for deletion is neither laid out nor removed twice.
        b->setParent(nullptr);
        b->deleteLater();
    }
    for (const NoteChip& chip : chips) {
        // The button shows the shortened label, while the chip sent on a click still has the full
        // name, the type and the data.
        auto* b = new QPushButton(MaterialIcons::icon(chip.type.startsWith(QLatin1String("image/")) ? 0xe3f4 : 0xe226,
                                                      QColor(0x1E, 0x88, 0xE5), 16),
                                  chip.label, slot.chips);
        b->setFlat(true);
        // The chip is captured by value: it is a local of this call, and the click comes long
        // after.
        connect(b, &QPushButton::clicked, this, [this, chip] { emit attachmentRequested(chip); });
        row->addWidget(b);
    }
    slot.chips->setVisible(!chips.empty());
}

// Builds a complete statement page from data_ and swaps it in at the end. Nothing from the old
// page is reused, so language, direction and theme colours are read afresh.
void StudentSidePanel::rebuildStatement()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    auto* header = new QHBoxLayout;
    const auto& theme = AppTheme::current();
    auto* back = new QToolButton(body);
    back->setObjectName(QStringLiteral("statementBack"));
    back->setAutoRaise(true);
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4,  // arrow forward / back
                                      palette().color(QPalette::ButtonText), 20));
    back->setToolTip(inProgramLanguage("Back", "رجوع"));
    connect(back, &QToolButton::clicked, this, &StudentSidePanel::statementClosed);
    header->addWidget(back);
    auto* name = panelText<PanelLabel>(studentFullName(data_.student), body, 12, true);
    name->setWordWrap(false);
    header->addWidget(name, 1);
    QLabel* balance = panelText<PanelLabel>(inProgramLanguage("Balance", "الرصيد") + QStringLiteral(": ") +
                                     (data_.balanceLoading ? QStringLiteral("...") : balanceText(data_.statement.balanceUsd)),
                                 body, 9, true);
    balance->setObjectName(QStringLiteral("statementBalance"));
    balance->setWordWrap(false);
    QColor chipWash = theme.scheme.primary;
    chipWash.setAlphaF(0.12f);
    // HexArgb writes the alpha into the style sheet; the plain name() drops it, and the chip would
    // be filled with solid primary.
    balance->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;")
                               .arg(chipWash.name(QColor::HexArgb),
                                    readableTone(theme.scheme.primary, toneOver(chipWash, theme.scheme.surface)).name()));
    header->addWidget(balance);
    col->addLayout(header);

    const auto& direct = data_.statement.direct;
    const auto& subs = data_.statement.subscription;
    // The empty message needs both lists empty; with only one empty, just that section is left
    // out.
    if (direct.empty() && subs.empty()) {
        auto* none = panelText<PanelLabel>(inProgramLanguage("No orders found", "لم يتم العثور على طلبات"),
                           body, 11);
        none->setAlignment(Qt::AlignCenter);
        // A receipt over the words: no documents to list.
        auto* receipt = new QLabel(body);
        receipt->setObjectName(QStringLiteral("statementEmptyIcon"));
        receipt->setPixmap(MaterialIcons::pixmap(0xe8b0, AppTheme::current().colors.iconMuted, 48, devicePixelRatioF()));
        receipt->setAlignment(Qt::AlignCenter);
        col->addStretch();
        col->addWidget(receipt);
        col->addWidget(none);
        col->addStretch();
    } else {
        // Runs on across both sections: three direct orders take 0 to 2 and two subscription
        // orders 3 and 4. documentTapped sends this number, so the receiver has to count the
        // direct orders first, then the subscription ones.
        int position = 0;
        // A tinted bar with the section's icon, its title and the count at its end.
        auto section = [&](const QString& title, char16_t icon, const QColor& colour, const std::vector<Invoice>& docs) {
            auto* bar = new QFrame(body);
            bar->setObjectName(QStringLiteral("statementSection"));
            QColor wash = colour;
            wash.setAlphaF(0.1f);
            // The object name limits the tint to the bar, and the labels inside are made
            // transparent so that it shows through them.
            bar->setStyleSheet(QStringLiteral("QFrame#statementSection { background: %1; border-radius: 8px; }"
                                              " QLabel { background: transparent; }")
                                   .arg(wash.name(QColor::HexArgb)));
            auto* line = new QHBoxLayout(bar);
            line->setContentsMargins(10, 6, 10, 6);
            auto* mark = new QLabel(bar);
            mark->setPixmap(MaterialIcons::pixmap(icon, colour, 18, devicePixelRatioF()));
            line->addWidget(mark);
            QLabel* caption = panelText<PanelLabel>(title, bar, 10, true);
            caption->setStyleSheet(QStringLiteral("color: %1;").arg(readableTone(colour, toneOver(wash, theme.scheme.surface)).name()));
            line->addWidget(caption, 1);
            auto* count = new QLabel(QString::number(docs.size()), bar);
            count->setObjectName(QStringLiteral("statementSectionCount"));
            count->setAlignment(Qt::AlignCenter);
            count->setMinimumWidth(20);
            // The label's own style sheet wins over the bar's transparent rule, which gives the
            // count its filled badge.
            count->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 1px 6px; font-weight: 600;")
                                     .arg(readableTone(colour, Qt::white).name()));
            line->addWidget(count);
            col->addWidget(bar);
            for (const Invoice& d : docs) col->addWidget(documentCard(d, position++));
        };
        if (!direct.empty()) section(inProgramLanguage("Direct Orders", "الطلبات المباشرة"), 0xe7fd, theme.colors.info, direct);
        // The gap belongs between two sections, so a single one starts without it.
        if (!direct.empty() && !subs.empty()) col->addSpacing(12);
        if (!subs.empty())
            section(inProgramLanguage("Subscription Orders (via Parent)", "طلبات الاشتراك (عبر ولي الأمر)"), 0xeb41,  // family
                    theme.colors.success, subs);
        col->addStretch();
    }
    // takeWidget hands the old page back to the caller, who must delete it; setWidget then makes
    // the scroll area own the new one. On the first build there is no old page, and deleting null
    // does nothing.
    delete statementScroll_->takeWidget();
    statementScroll_->setWidget(body);
    // Cleared only once the new page is in place; setData sets it again.
    statementStale_ = false;
}

// Makes one clickable card for an invoice. It starts as a child of the panel and moves to the
// page's body when the caller adds it to the layout there. A click reports the position given, not
// the invoice.
QWidget* StudentSidePanel::documentCard(const Invoice& d, int position)
{
    // The statement's compact card: number, type and status, and the open
    // remainder in the document's own currency.
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("statementDocument"));
    auto* row = new QHBoxLayout(b);
    auto* text = new QVBoxLayout;
    // The kind by its name, not the stored key ("POS Order", not "posOrder").
    text->addWidget(panelText<PanelLabel>(QStringLiteral("#%1  %2").arg(d.id.value_or(0)).arg(orderTypeLabel(parseStoredOrderType(d.rawOrderType))),
                               b, 10, true));
    text->addWidget(panelText<PanelLabel>(d.date.toLocalTime().toString(QStringLiteral("d/M/yyyy")) + QStringLiteral(" \u2022 ") +
                              paymentStatusName(d.paymentStatus).toUpper(),
                          b, 8));
    row->addLayout(text, 1);
    // The amount still open, not the document's total, and without the conversion that balanceText
    // makes.
    row->addWidget(panelText<PanelLabel>(CurrencyService::formatCurrency(d.historicalMainCurrency,
                                                         StudentBalanceService::outstandingAmount(d)),
                         b, 11, true));
    // A push button takes its size hint from its own text and icon, which are empty here, so the
    // height for the two lines of labels is set by hand.
    b->setMinimumHeight(56);
    connect(b, &QPushButton::clicked, this, [this, position] { emit documentTapped(position); });
    return b;
}

}  // namespace orvo

#include "moc_student_side_panel.cpp"
