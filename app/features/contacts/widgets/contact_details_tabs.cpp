// The details page's cards and tabs: profile and header cards, the linked
// student card, the Overview grid with its statistics cards and the Business
// Information grid, each item in read or edit form.
#include "app/features/contacts/widgets/contact_details_page.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/services/contact_sync_state.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/features/contacts/widgets/contact_tasks_dialog.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The avatar, and while editing the camera badge on its lower trailing edge.
QWidget* avatarWithBadge(QWidget* parent, const std::optional<QByteArray>& image, char16_t fallback, int size, bool badge)
{
    // The box has no layout: the avatar fills it by fixed geometry, and the badge, created
    // afterwards as a sibling, is stacked above it. Both are children of the box and are deleted
    // with it.
    auto* box = new QWidget(parent);
    box->setFixedSize(size, size);
    ScreenParts::avatar(image, fallback, size, box)->setGeometry(0, 0, size, size);
    if (badge) {
        const ThemeData& theme = AppTheme::current();
        // The badge is 28 pixels wide on an avatar of 80 or more and 22 below that, and its glyph
        // is half the side plus 2. The profile card's 96 gives 28 and 16; the header card's 64
        // gives 22 and 13.
        const int side = size >= 80 ? 28 : 22;
        QLabel* camera = ScreenParts::icon(0xe3b0, theme.scheme.onPrimary, side / 2 + 2, box);
        camera->setObjectName(QStringLiteral("avatarBadge"));
        camera->setFixedSize(side, side);
        camera->setAlignment(Qt::AlignCenter);
        // A radius of half the side turns the square label into a circle, and the border in the
        // card's colour separates it from the picture.
        camera->setStyleSheet(QStringLiteral("background:%1;border:2px solid %2;border-radius:%3px")
                                  .arg(theme.scheme.primary.name(), theme.cardColor.name())
                                  .arg(side / 2));
        // Qt mirrors layouts but not move(), so right-to-left is handled by hand. At size 96 the
        // badge sits at x 68, y 68, or at x 0, y 68 when the parent reads right to left.
        camera->move(parent->layoutDirection() == Qt::RightToLeft ? 0 : size - side, size - side);
    }
    return box;
}

// A frame that runs an action when clicked.
class ClickFrame : public QFrame {
public:
    // The action must hold a callable, because an empty std::function throws when it is called.
    // Whatever it captures has to stay valid as long as the frame does.
    ClickFrame(QWidget* parent, std::function<void()> action) : QFrame(parent), action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The action runs on release and only with the pointer still inside, so a press can be
        // called off by dragging away. Plain labels inside the frame ignore the mouse, so Qt
        // passes their release up to here with the position mapped to the frame.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
    }

private:
    std::function<void()> action_;
};

// The rules select by the object name "valueBox", so a box must carry that name to be styled, and
// the labels nested in it get no border of their own. HexArgb keeps the alpha: a tint at 0.08 is
// written as "#14" plus its rgb digits, where the plain name() would make it opaque.
QString boxStyle(const QColor& background, const QColor& border)
{
    return QStringLiteral("QFrame#valueBox, QLabel#valueBox { background: %1; border: 1px solid %2; border-radius: 8px; "
                          "padding: 8px; }")
        .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb));
}

// Puts a small caption above the value widget and, for a locked item, a lock icon beside the
// caption. The returned item takes ownership of the value, which is why callers can create it
// without a parent.
QWidget* labelled(QWidget* parent, const QString& label, QWidget* value, bool locked)
{
    auto* item = new QWidget(parent);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(label, item);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                            .arg(AppTheme::current().colors.textSecondary.name()));
    row->addWidget(text);
    if (locked) row->addWidget(ScreenParts::icon(0xe897, AppTheme::current().colors.iconMuted, 12, item));
    // The stretch takes the spare width, so the lock stays next to the caption instead of drifting
    // to the far edge.
    row->addStretch();
    column->addLayout(row);
    value->setParent(item);
    column->addWidget(value);
    return item;
}

// Fills two equally wide columns row by row: item i goes to row i / 2, column i % 2, so item 3
// lands in row 1, column 1. A null item leaves its cell empty and does not shift the ones after
// it.
void addGrid(QVBoxLayout* column, const std::vector<QWidget*>& items)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) grid->addWidget(items[i], int(i / 2), int(i % 2));
    column->addLayout(grid);
}

}  // namespace

// Looks the selected id up in groups_. An id that is not in the list, for example while the groups
// are still loading, gives the same "No Group" text as no selection at all.
QString ContactDetailsPage::groupName() const
{
    if (selectedGroupId_)
        for (const Group& g : groups_)
            if (g.id == selectedGroupId_) return g.name;
    return contactText("No Group", "بدون تجميع");
}

// Both cards share this block: the profile card centres it and the header card does not. The edit
// form works on texts_[nameField], while the read form shows current_.name, so typed text does not
// reach the label unless current_ changes.
QWidget* ContactDetailsPage::buildNameBlock(QWidget* parent, bool centred)
{
    if (editing_) {
        auto* edit = new QLineEdit(texts_[nameField], parent);
        edit->setObjectName(QStringLiteral("nameEdit"));
        edit->setPlaceholderText(contactText("Contact Name", "اسم جهة الاتصال"));
        if (centred) edit->setAlignment(Qt::AlignCenter);
        // Each keystroke is stored in texts_, so rebuilding the card mid-edit brings back what was
        // typed. textEdited fires for the user's edits only, not for text set by code.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { texts_[nameField] = t; });
        // Focus waits for the next turn of the event loop, when the card has been put into the
        // page. With the edit as the timer's context, the call is dropped if the edit is deleted
        // first.
        if (autofocus_ == nameField) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        return edit;
    }
    // A click on the name in read form starts editing with the name as the field to focus.
    auto* frame = new ClickFrame(parent, [this] { enableEditing(nameField); });
    auto* row = new QVBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(current_.name, frame);
    // What the user typed is shown as typed: "<b>" in a name is no markup.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("contactName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    if (centred) name->setAlignment(Qt::AlignCenter);
    row->addWidget(name);
    return frame;
}

// Builds the card from top to bottom: avatar, name, id, type, group, company and sync state. Type
// and company come from current_ but the group comes from selectedGroupId_, so a group that was
// just picked shows here on the next build.
QWidget* ContactDetailsPage::buildProfileCard(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    QFrame* card = ScreenParts::card(parent, QStringLiteral("profileCard"),
                                        editing_ ? theme.scheme.primary : QColor(), editing_ ? 2 : 1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(10);
    // The comparison is exact, so a type other than "individual", including an empty one, gets the
    // business glyph and chip.
    const bool individual = current_.type == QLatin1String("individual");
    // On this card the picture can be clicked only while editing; in read form a plain frame takes
    // the same place and ignores clicks.
    auto* avatarFrame = editing_ ? static_cast<QFrame*>(new ClickFrame(card, [this] { pickImage(); })) : new QFrame(card);
    auto* avatarLayout = new QVBoxLayout(avatarFrame);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    // A newly picked image is shown in place of the stored one, so the user sees the choice before
    // it becomes part of current_.
    avatarLayout->addWidget(avatarWithBadge(avatarFrame, pickedImage_ ? pickedImage_ : current_.image,
                                            individual ? 0xe7fd : 0xe0af, 96, editing_),
                            0, Qt::AlignCenter);
    column->addWidget(avatarFrame, 0, Qt::AlignCenter);
    column->addWidget(buildNameBlock(card, true));
    if (current_.id)
    {
        // The chip starts empty because its own font is needed to measure the text. The id is then
        // cut to fit 160 pixels and the tooltip carries it in full.
        QLabel* id = ScreenParts::chip({}, theme.colors.neutralDark, card);
        id->setObjectName(QStringLiteral("profileIdChip"));
        // Isolated, the "#" leads the id and the cut-off mark ends it in Arabic too.
        id->setText(id->fontMetrics().elidedText(
            contactText("ID: ", "المعرّف: ") + figureInLine(QStringLiteral("#") + *current_.id, contactScreensAreArabic()),
            Qt::ElideRight, 160));
        id->setToolTip(plainToolTip(*current_.id));
        column->addWidget(id, 0, Qt::AlignCenter);
    }
    column->addWidget(ScreenParts::chip(individual ? contactText("Individual", "فرد") : contactText("Business", "شركة"),
                                           individual ? theme.colors.info : theme.colors.accentPurple, card),
                      0, Qt::AlignCenter);
    // Adds one row of icon and text to the column. Word wrap is off and the text is cut at 170
    // pixels, so a long group or company name cannot widen the card or add a second line.
    const auto line = [&](char16_t icon, const QString& text, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(ScreenParts::icon(icon, theme.colors.textSecondary, 16, card));
        auto* label = new QLabel(text, card);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(name);
        label->setWordWrap(false);
        label->setMaximumWidth(170);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 170));
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    line(0xe7ef, groupName(), QStringLiteral("profileGroup"));
    // The company row is left out when there is no value, while the group row is always present
    // because groupName() falls back to "No Group".
    if (current_.company && !current_.company->isEmpty()) line(0xe0af, *current_.company, QStringLiteral("profileCompany"));
    const ContactSyncState state = contactSyncState(db_, current_);
    // A state other than synced or changesNotSent falls through to the last text. The badge has
    // just two colours: success for synced and the warning tone for both others.
    const QString stateText = state == ContactSyncState::synced           ? contactText("Synced", "متزامن")
                              : state == ContactSyncState::changesNotSent ? contactText("Changes not sent", "تغييرات لم تُرسل")
                                                                          : contactText("Not on the server yet", "ليس على الخادم بعد");
    auto* badge = ScreenParts::chip(stateText, state == ContactSyncState::synced ? theme.colors.success
                                                                                    : theme.colors.warningDark,
                                       card);
    badge->setObjectName(QStringLiteral("contactSyncBadge"));
    column->addWidget(badge, 0, Qt::AlignCenter);
    return card;
}

// The flat form of the profile card: avatar at the side, name and details next to it. It has no
// id, type, group or sync badge.
QWidget* ContactDetailsPage::buildHeaderCard(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    QFrame* card = ScreenParts::card(parent, QStringLiteral("headerCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    // Here the picture reacts to a click in read form as well, unlike on the profile card; the
    // camera badge still shows only while editing.
    auto* avatar = new ClickFrame(card, [this] { pickImage(); });
    auto* avatarLayout = new QVBoxLayout(avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarLayout->addWidget(avatarWithBadge(avatar, pickedImage_ ? pickedImage_ : current_.image, 0xe7fd, 64, editing_));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->addWidget(buildNameBlock(card, false));
    // Position and company are hidden while editing, since the Business Information grid holds
    // their edit fields.
    if (!editing_) {
        for (const auto& value : {current_.position, current_.company}) {
            // The null test comes first because isEmpty() is reached through the optional. Either
            // line can be missing without leaving a gap.
            if (!value || value->isEmpty()) continue;
            auto* label = new QLabel(*value, card);
            label->setTextFormat(Qt::PlainText);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
            texts->addWidget(label);
        }
    }
    row->addLayout(texts, 1);
    return card;
}

// linkedStudent_ must hold a student before this is called, as it is dereferenced without a test.
QWidget* ContactDetailsPage::buildLinkedStudentCard(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    const Student& s = *linkedStudent_;
    QFrame* card = ScreenParts::card(parent, QStringLiteral("linkedStudentCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    auto* title = new QHBoxLayout;
    title->addWidget(ScreenParts::icon(0xe80c, theme.scheme.primary, 18, card));
    title->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(contactText("Linked Student", "الطالب المرتبط")), card), 1);
    column->addLayout(title);
    auto* row = new QHBoxLayout;
    // left(1) of an empty name is empty, so a missing name just shortens the initials: "Sara
    // Haddad" gives "SH", and "Sara" alone gives "S".
    const QString initials = s.firstName.left(1).toUpper() + s.lastName.left(1).toUpper();
    row->addWidget(ScreenParts::avatar(s.photo, 0xe80c, 40, card, initials));
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(card);
    // The student's name and id are set as plain text, so markup typed into them is shown
    // literally; the bold title above holds only fixed wording.
    name->setTextFormat(Qt::PlainText);
    name->setText(name->fontMetrics().elidedText(s.fullName(), Qt::ElideRight, 130));
    texts->addWidget(name);
    if (!s.studentId.isEmpty()) {
        auto* id = new QLabel(contactText("ID: ", "المعرّف: ") + s.studentId, card);
        id->setTextFormat(Qt::PlainText);
        texts->addWidget(id);
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto* view = new QPushButton(contactText("View Student", "عرض الطالب"), card);
    connect(view, &QPushButton::clicked, this, &ContactDetailsPage::viewLinkedStudent);
    column->addWidget(view);
    return card;
}

// Shows a value that cannot be edited on this page: it looks the same in both modes, carries the
// lock and has no click action. An empty value becomes "-", so the box keeps its height.
QWidget* ContactDetailsPage::buildInfoItem(QWidget* parent, const QString& label, const QString& value)
{
    const auto& theme = AppTheme::current();
    auto* box = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("valueBox"));
    box->setStyleSheet(boxStyle(theme.colors.surfaceContainer, theme.colors.outlineVariant));
    return labelled(parent, label, box, true);
}

// One editable field in either form. Both forms use texts_[field], so they agree after a switch of
// mode even before anything is saved; only the read form passes the text through displayValue().
QWidget* ContactDetailsPage::buildTextItem(QWidget* parent, Field field, const QString& label)
{
    const auto& theme = AppTheme::current();
    if (editing_) {
        auto* edit = new QLineEdit(texts_[field]);
        // The object name carries the field's enum number, so reordering Field renames these
        // widgets.
        edit->setObjectName(QStringLiteral("edit%1").arg(int(field)));
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { texts_[field] = t; });
        if (autofocus_ == field) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        return labelled(parent, label, edit, false);
    }
    // The box has no parent yet; labelled() adopts it. Clicking it starts editing with this field
    // as the one to focus.
    auto* box = new ClickFrame(nullptr, [this, field] { enableEditing(field); });
    box->setObjectName(QStringLiteral("valueBox"));
    box->setStyleSheet(boxStyle(theme.colors.surfaceVariant, theme.colors.border));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(ContactFormats::displayValue(texts_[field]), box);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    row->addWidget(ScreenParts::icon(0xe3c9, theme.colors.iconMuted, 14, box));
    return labelled(parent, label, box, false);
}

// The codes in options and the wording in labels run in parallel, so index i must mean the same
// type in both. The code is what gets stored and the label is what the user sees.
QWidget* ContactDetailsPage::buildTypeItem(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    const QStringList options{QStringLiteral("individual"), QStringLiteral("business")};
    const QStringList labels{contactText("Individual", "فرد"), contactText("Business", "شركة")};
    // The match ignores case, so "Business" selects index 1. An empty or unknown type stays at -1,
    // which leaves the combo blank in edit form and shows the raw value in read form.
    int match = -1;
    for (int i = 0; i < options.size(); ++i)
        if (!selectedType_.isEmpty() && options[i].compare(selectedType_, Qt::CaseInsensitive) == 0) match = i;
    const QString label = contactText("Type", "النوع");
    if (editing_) {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("typeCombo"));
        combo->addItems(labels);
        combo->setCurrentIndex(match);
        // activated fires only when the user picks an entry, so setCurrentIndex() above causes no
        // change. The choice is applied one event-loop turn later, when the combo has finished its
        // own signal and can be deleted by a rebuild of the grid.
        connect(combo, &QComboBox::activated, this, [this, options](int i) {
            QTimer::singleShot(0, this, [this, t = options[i]] { setSelectedType(t); });
        });
        return labelled(parent, label, combo, false);
    }
    auto* box = new ClickFrame(nullptr, [this] { enableEditing(); });
    box->setObjectName(QStringLiteral("valueBox"));
    box->setStyleSheet(boxStyle(theme.colors.surfaceVariant, theme.colors.border));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(match >= 0 ? labels[match] : ContactFormats::displayValue(selectedType_), box);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("typeValue"));
    row->addWidget(text, 1);
    row->addWidget(ScreenParts::icon(0xe5c5, theme.colors.iconMuted, 16, box));
    return labelled(parent, label, box, false);
}

// In edit form this is a combo, or an ellipsis until the groups have loaded; in read form it is a
// clickable box, tinted when a group is selected. Each group in groups_ must have an id, since it
// is dereferenced for the item data.
QWidget* ContactDetailsPage::buildGroupItem(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    const QString label = contactText("Group", "المجموعة");
    if (editing_) {
        if (loadingGroups_) return labelled(parent, label, new QLabel(QStringLiteral("…")), false);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("groupCombo"));
        combo->addItem(contactText("No Group", "بدون تجميع"));
        // With no selection, entry 0 "No Group" is current. With one, the index starts at -1, so a
        // group missing from the list leaves the combo blank instead of claiming "No Group". For
        // groups 7 and 9 with 9 selected, the index becomes 2.
        int selected = selectedGroupId_ ? -1 : 0;
        for (const Group& g : groups_) {
            combo->addItem(g.name, QVariant::fromValue(*g.id));
            if (g.id == selectedGroupId_) selected = combo->count() - 1;
        }
        combo->setCurrentIndex(selected);
        connect(combo, &QComboBox::activated, this, [this, combo](int i) {
            // Entry 0 was added without data, so its variant is invalid and stands for no group.
            // The id is read now rather than in the timer, because the combo may be gone by then.
            const QVariant v = combo->itemData(i);
            const std::optional<qint64> id = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
            QTimer::singleShot(0, this, [this, id] { setSelectedGroup(id); });
        });
        return labelled(parent, label, combo, false);
    }
    auto* box = new ClickFrame(nullptr, [this] { enableEditing(); });
    box->setObjectName(QStringLiteral("valueBox"));
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.08);
    box->setStyleSheet(selectedGroupId_ ? boxStyle(tint, theme.scheme.primary)
                                        : boxStyle(theme.colors.surfaceVariant, theme.colors.border));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(groupName(), box);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("groupValue"));
    row->addWidget(text, 1);
    row->addWidget(ScreenParts::icon(0xe5c5, theme.colors.iconMuted, 16, box));
    return labelled(parent, label, box, false);
}

// Returns eight strings, a value and a subtitle for each card, in the order orders, tasks,
// attendance, notes. buildStatCards() reads them by position, so its list of cards must keep the
// same order.
QStringList ContactDetailsPage::statCardTexts() const
{
    const bool arabic = contactScreensAreArabic();
    const auto& l = AppLocalizations::of(this);
    const QString loading = contactText("Loading...", "جاري التحميل...");
    QStringList out;
    // While a count is loading, its value is "..." and its number is not shown. English needs two
    // forms, so 1 gives "1 order" and 0 gives "0 orders"; Arabic has more plural forms and takes
    // its wording from the localizations.
    out << (loadingOrders_ ? QStringLiteral("...") : QString::number(orderCount_))
        << (loadingOrders_ ? loading
                           : arabic ? l.orderCount(orderCount_)
                                    : (orderCount_ == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(orderCount_)));
    out << (loadingTasks_ ? QStringLiteral("...") : QString::number(taskCount_))
        << (loadingTasks_ ? loading
                          : arabic ? l.openTaskCount(taskCount_)
                                   : (taskCount_ == 1 ? QStringLiteral("1 open task")
                                                      : QStringLiteral("%1 open tasks").arg(taskCount_)));
    out << (loadingAttendance_ ? QStringLiteral("...") : ContactFormats::attendanceValue(attendanceStats_))
        << (loadingAttendance_ ? loading
                               : ContactFormats::attendanceSubtitle(QDate::currentDate(), attendanceEvents_, arabic));
    // The notes figures come straight from the notes tab, so that tab must exist before the cards
    // are built.
    out << (notesTab_->isLoading() ? QStringLiteral("...") : QString::number(notesTab_->noteCount()))
        << contactText("View notes", "عرض الملاحظات");
    return out;
}

// The texts are fixed when the cards are built, so a new count needs a rebuild to appear. The
// click actions read the members at the time of the click and use the current counts.
QWidget* ContactDetailsPage::buildStatCards(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    const QStringList texts = statCardTexts();
    struct Card {
        QString title;
        char16_t icon;
        QColor accent;
        std::function<void()> tap;
    };
    // Orders and tasks answer a click with a message when their count is below 1, and attendance
    // does nothing for a contact without an id. Notes switches to tab index 2, so this depends on
    // the order in which the tabs are added.
    const std::vector<Card> cards{
        {contactText("Orders", "الطلبات"), 0xe8cc, theme.colors.info,
         [this] {
             if (orderCount_ < 1)
                 EnhancedSnackBar::showInfo(this, contactText("No orders for this contact", "لا توجد طلبات لجهة الاتصال هذه"));
             else
                 showContactOrders();
         }},
        {contactText("Tasks", "المهام"), 0xe2e6, ContactTasksDialog::accent(),
         [this] {
             if (taskCount_ < 1)
                 EnhancedSnackBar::showInfo(this, contactText("No open tasks for this contact",
                                                              "لا توجد مهام مفتوحة لجهة الاتصال هذه"));
             else
                 showContactTasks();
         }},
        {contactText("Attendance", "الحضور"), 0xe86c, theme.colors.success,
         [this] {
             if (current_.id)
                 ScreenParts::openRoute(this, routes::studentAttendance,
                                           routes::StudentAttendanceArgs{*current_.id, current_.name});
         }},
        {contactText("Notes", "الملاحظات"), 0xe06f, theme.colors.accentPurple, [this] { tabs_->setCurrentIndex(2); }},
    };
    // The cards wrap to the room the tab has now, and again after every resize.
    auto* holder = new QWidget(parent);
    auto* flow = new FlowLayout(holder, 12, FlowLayout::Asks::widestItem);
    for (size_t i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        // The frame takes its own copy of the action, since the list of cards is gone once this
        // method returns.
        auto* card = new ClickFrame(holder, c.tap);
        // The name has to be set before the style sheet is built, because the sheet selects the
        // card by it. This keeps the gradient and border off the labels inside.
        card->setObjectName(QStringLiteral("statCard%1").arg(i));
        card->setFixedWidth(180);
        QColor from = c.accent, to = c.accent, edge = c.accent;
        from.setAlphaF(0.05);
        to.setAlphaF(0.15);
        edge.setAlphaF(0.3);
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, "
                                           "stop:1 %3); border: 1.5px solid %4; border-radius: 16px; }")
                                .arg(card->objectName(), from.name(QColor::HexArgb), to.name(QColor::HexArgb),
                                     edge.name(QColor::HexArgb)));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        auto* top = new QHBoxLayout;
        auto* icon = ScreenParts::icon(c.icon, Qt::white, 16, card);
        icon->setFixedSize(26, 26);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; border: none;").arg(c.accent.name()));
        top->addWidget(icon);
        auto* title = new QLabel(c.title, card);
        // The card's small texts in a grey that reads on the card's tint.
        const QColor quiet = readableTone(theme.colors.textSecondary, theme.pageBackground, 5.2);
        title->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 12px; font-weight: 600;").arg(quiet.name()));
        top->addWidget(title, 1);
        // The forward chevron points the way the page reads.
        const char16_t forward = layoutDirection() == Qt::RightToLeft ? 0xe5cb : 0xe5cc;
        QLabel* chevron = ScreenParts::icon(forward, theme.colors.iconMuted, 14, card);
        chevron->setObjectName(QStringLiteral("statChevron"));
        chevron->setProperty("glyph", int(forward));
        top->addWidget(chevron);
        column->addLayout(top);
        // Card i has its value at 2i and its subtitle at 2i + 1, so Tasks, card 1, reads entries 2
        // and 3.
        auto* value = new QLabel(texts[int(i) * 2], card);
        value->setObjectName(QStringLiteral("statValue"));
        value->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 24px; font-weight: bold;")
                                 .arg(readableTone(c.accent, AppTheme::current().cardColor, 3.5).name()));
        column->addWidget(value);
        auto* subtitle = new QLabel(texts[int(i) * 2 + 1], card);
        subtitle->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 11px;").arg(quiet.name()));
        column->addWidget(subtitle);
        flow->addWidget(card);
    }
    return holder;
}

// Empties the tab and builds it again from the current members. overview_ must already have a
// QVBoxLayout, as the cast is unchecked. Rebuilding while the user types loses no text, because
// the edits keep it in texts_.
void ContactDetailsPage::refreshOverview()
{
    ScreenParts::clearLayout(overview_);
    auto* column = static_cast<QVBoxLayout*>(overview_->layout());
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(ScreenParts::sectionTitle(contactText("Contact Information", "معلومات جهة الاتصال"), overview_));
    const QString phone = current_.phoneNumber && !current_.phoneNumber->isEmpty()
                              ? formatPhoneWithFlag(current_.phoneNumber)
                              : QString();
    // The six items fill three rows: id and username, phone and email, address and group. The
    // first three are locked; the other three follow the edit mode.
    addGrid(column, {buildInfoItem(overview_, contactText("Contact ID", "معرف جهة الاتصال"), current_.id.value_or(QString())),
                     buildInfoItem(overview_, contactText("Orvo Username", "اسم مستخدم أورفو"),
                                   ContactFormats::displayValue(current_.username)),
                     buildInfoItem(overview_, contactText("Phone Number", "رقم الهاتف"), phone.isEmpty() ? QStringLiteral("-") : phone),
                     buildTextItem(overview_, emailField, contactText("Email", "البريد الإلكتروني")),
                     buildTextItem(overview_, addressField, contactText("Address", "العنوان")),
                     buildGroupItem(overview_)});
    column->addSpacing(24);
    column->addWidget(ScreenParts::sectionTitle(contactText("Quick Stats", "إحصائيات سريعة"), overview_));
    column->addWidget(buildStatCards(overview_));
    column->addStretch();
}

// Rebuilds the business tab in the same way as the overview, and again needs a QVBoxLayout already
// in place. The fields depend on selectedType_, so a change of type calls for a new build.
void ContactDetailsPage::refreshBusiness()
{
    ScreenParts::clearLayout(business_);
    auto* column = static_cast<QVBoxLayout*>(business_->layout());
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(ScreenParts::sectionTitle(contactText("Business Information", "معلومات العمل"), business_));
    // Business Type appears only for the exact code "business", which is what the type combo
    // stores. Other types get an empty widget that holds the cell, so Company and Position stay
    // together in the second row.
    QWidget* businessType = selectedType_ == QLatin1String("business")
                                ? buildTextItem(business_, businessTypeField, contactText("Business Type", "نوع النشاط"))
                                : new QWidget(business_);
    addGrid(column, {buildTypeItem(business_), businessType,
                     buildTextItem(business_, companyField, contactText("Company", "الشركة")),
                     buildTextItem(business_, positionField, contactText("Position", "المنصب"))});
    column->addStretch();
}

// Reached from the Orders card once orderCount_ is at least 1. The count is asked of the database
// again, since the one on the card may have changed since it was loaded, and zero gives a message
// instead of an empty list.
void ContactDetailsPage::showContactOrders()
{
    if (!current_.id) return;
    try {
        // Counted as the list shows them: deleted documents are not listed.
        if (ContactDataService(db_).getContactOrderCount(*current_.id) == 0) {
            EnhancedSnackBar::showInfo(this, contactText("No orders found for ", "لم يتم العثور على طلبات لـ ") + current_.name);
            return;
        }
        ScreenParts::openRoute(this, routes::contactOrders, routes::ContactOrdersArgs{*current_.id, current_.name});
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, contactText("Error loading orders: ", "خطأ في تحميل الطلبات: ") +
                                              QString::fromUtf8(error.what()));
    }
}

void ContactDetailsPage::showContactTasks()
{
    if (!current_.id) return;
    // The dialog's callback may run when the page has already been destroyed. QPointer turns null
    // then, and the callback does nothing.
    QPointer<ContactDetailsPage> self(this);
    ContactTasksDialog::open(this, db_, current_, true, [self] {
        // The callback leads to loadContactStats(), so work done in the dialog can reach the
        // counts on the cards.
        if (self) self->deferForContact([self] { self->loadContactStats(); });
    });
}

}  // namespace orvo
