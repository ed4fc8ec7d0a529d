/*
 * Lets the user tick contacts from a fixed set of candidates and hands back the ticked ones;
 * storing them is left to the caller. The candidates and the set of chosen ids are the lasting
 * state, and the visible rows are rebuilt from them whenever the search text changes. A choice
 * therefore survives being filtered out of view. Ticks by the user and choices made from code both
 * pass through setChosen(), which keeps set, rows and button in step. The caller reads the result
 * after the dialog was accepted, since cancelling does not clear the set.
 */
#include "app/features/contacts/widgets/group_member_picker.h"

#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The round badge with the name's first letter in capitals.
QIcon initialBadge(const QString& name)
{
    // Same size as the list's icon size, so the badge is drawn without scaling.
    constexpr int size = 32;
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppTheme::current().scheme.primary;
    p.setPen(Qt::NoPen);
    // The disc is the primary colour at alpha 40 of 255, about 16%, so the letter in the full
    // colour stands out on it.
    p.setBrush(QColor(primary.red(), primary.green(), primary.blue(), 40));
    p.drawEllipse(0, 0, size, size);
    p.setPen(primary);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name.left(1).toUpper());
    return QIcon(canvas);
}

}  // namespace

// Keeps the order of the input and returns copies. A contact matches by name or by number, so one
// without a number can still be found by name. Empty text returns the whole list.
std::vector<Contact> filterGroupCandidates(const std::vector<Contact>& contacts, const QString& text)
{
    if (text.isEmpty()) return contacts;
    std::vector<Contact> out;
    for (const auto& c : contacts) {
        const bool phone = c.phoneNumber && phoneNumberContains(*c.phoneNumber, text);
        if (searchTextContains(c.name, text) || phone) out.push_back(c);
    }
    return out;
}

// Takes over the candidates for the dialog's lifetime; contacts added elsewhere meanwhile do not
// appear. rebuild() comes last because it touches the list, the empty label, the selection bar and
// the add button.
GroupMemberPicker::GroupMemberPicker(std::vector<Contact> available, const QString& groupName, QWidget* parent)
    : QDialog(parent), available_(std::move(available))
{
    setObjectName(QStringLiteral("groupMemberPicker"));
    setFixedSize(kWidth, kHeight);
    const auto& theme = AppTheme::current();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(contactText("Add Members to %1", "إضافة أعضاء إلى %1").arg(groupName), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto* close = new QToolButton(this);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.scheme.onSurface, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(title, 1);
    top->addWidget(close);
    v->addLayout(top);

    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("pickerSearch"));
    searchField_->setPlaceholderText(contactText("Search contacts...", "البحث في جهات الاتصال..."));
    searchField_->addAction(MaterialIcons::icon(0xe8b6, theme.scheme.onSurface, 18), QLineEdit::LeadingPosition);
    connect(searchField_, &QLineEdit::textChanged, this, &GroupMemberPicker::setSearchText);
    v->addWidget(searchField_);

    bar_ = new QLabel(this);
    bar_->setObjectName(QStringLiteral("selectionBar"));
    bar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 6px 10px;")
                            .arg(QColor(theme.scheme.primary.red(), theme.scheme.primary.green(),
                                        theme.scheme.primary.blue(), 30)
                                     .name(QColor::HexArgb),
                                 theme.scheme.primary.name()));
    v->addWidget(bar_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("candidateList"));
    list_->setIconSize(QSize(32, 32));
    // itemChanged fires for a change to any data of an item, not just its tick. rebuild() has to
    // silence the list for that reason.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        setChosen(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    v->addWidget(list_, 1);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    // List and label have the same stretch and are never shown together, so whichever is visible
    // fills the same space.
    v->addWidget(empty_, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(contactText("Cancel", "إلغاء"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // As in the group editor: Cancel outlined, Add Members the program's
    // filled button with an edge as wide as Cancel's outline, one height.
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    add_ = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.onPrimary, 18), contactText("Add Members", "إضافة أعضاء"), this);
    add_->setObjectName(QStringLiteral("addMembersButton"));
    add_->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; } QPushButton:disabled { border-color: transparent; }")
                            .arg(theme.scheme.primary.name()));
    // Accepting stores nothing; the chosen contacts stay readable through chosenContacts().
    connect(add_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add_);
    v->addLayout(buttons);
    rebuild();
}

// Serves both the field's signal and calls from code. A call with "an" on an empty field writes
// the text, whose signal enters here again; the field now equals the text, so the inner call just
// rebuilds and the recursion ends.
void GroupMemberPicker::setSearchText(const QString& text)
{
    search_ = text;
    if (searchField_->text() != text) searchField_->setText(text);
    rebuild();
}

// Updates the set first, then the visible rows, then the count. An id hidden by the search has no
// row to update but is still recorded.
void GroupMemberPicker::setChosen(const QString& contactId, bool chosen)
{
    if (chosen)
        chosen_.insert(contactId);
    else
        chosen_.remove(contactId);
    for (int i = 0; i < list_->count(); ++i) {
        auto* item = list_->item(i);
        if (item->data(Qt::UserRole).toString() != contactId) continue;
        const auto state = chosen ? Qt::Checked : Qt::Unchecked;
        // The comparison ends the loop between signal and setter. After a click the row already
        // has the new state and nothing is set; after a call from code setCheckState() fires
        // itemChanged, and the second pass finds the states equal.
        if (item->checkState() != state) item->setCheckState(state);
    }
    refreshSelection();
}

// Recreates the rows from the candidates and the search text, taking the ticks from the chosen
// set. Pointers to earlier items are invalid afterwards, because clear() deletes them.
void GroupMemberPicker::rebuild()
{
    // The item is already in the list when its data is set. Unblocked, setData() below would fire
    // itemChanged while the tick is still unset, and the handler would call setChosen(id, false):
    // a contact chosen before the search would lose its choice on the next keystroke.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& c : filterGroupCandidates(available_, search_)) {
        // Choices are kept by id, so a contact without one cannot be ticked and is left out.
        if (!c.id) continue;
        QString text = c.name;
        if (c.phoneNumber && !c.phoneNumber->isEmpty()) text += QStringLiteral("\n") + formatPhoneWithFlag(c.phoneNumber);
        // Passing the list to the constructor appends the row and gives the list its ownership.
        auto* item = new QListWidgetItem(initialBadge(c.name), text, list_);
        item->setData(Qt::UserRole, *c.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen_.contains(*c.id) ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, 48));
    }
    const bool none = list_->count() == 0;
    list_->setVisible(!none);
    empty_->setVisible(none);
    // Tells an empty candidate set from a search without a match. The first text also appears when
    // the candidates all lack an id.
    empty_->setText(search_.isEmpty() ? contactText("No available contacts", "لا توجد جهات اتصال متاحة")
                                      : contactText("No contacts found", "لم يتم العثور على جهات اتصال"));
    refreshSelection();
}

// Counts the whole set, including contacts the search hides: with 3 ticked and 1 in view the bar
// says 3. At zero the bar goes away and the add button is disabled.
void GroupMemberPicker::refreshSelection()
{
    const auto n = chosen_.size();
    bar_->setVisible(n > 0);
    bar_->setText(contactText("%1 contact(s) selected", "تم تحديد %1 جهة اتصال").arg(n));
    add_->setEnabled(n > 0);
}

// Goes through the candidates and not the rows, so the search does not narrow the result. The
// order is that of the candidates: ticking the third and then the first returns the first, then
// the third.
std::vector<Contact> GroupMemberPicker::chosenContacts() const
{
    std::vector<Contact> out;
    for (const auto& c : available_)
        if (c.id && chosen_.contains(*c.id)) out.push_back(c);
    return out;
}

}  // namespace orvo

#include "moc_group_member_picker.cpp"
