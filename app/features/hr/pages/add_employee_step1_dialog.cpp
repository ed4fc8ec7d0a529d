/*
 * Lets the user pick one contact from a searchable list, or make a new one, and closes as accepted
 * with that person held in selected_. offered_ holds the hireable contacts, offeredTexts_ their
 * search texts in the same order, and shown_ the indexes into offered_ that match the current
 * query. The list model reads those members by reference, and the delegate paints from the roles
 * it serves. Loading and searching both end in refreshList, which must run after shown_ or
 * selected_ changes so that the view catches up. Clicks and keys meet in selectRow, while a newly
 * created person skips the list and is accepted at once.
 */
#include "app/features/hr/pages/add_employee_step1_dialog.h"

#include "app/features/hr/widgets/hr_form_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/theme/muted_ink.h"
#include "app/theme/readable_tone.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QGuiApplication>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString circleLetter(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

// Shared by the model, which answers these roles, and the delegate, which asks for them; they
// start above Qt::UserRole to stay clear of Qt's own.
enum ContactRole { phoneRole = Qt::UserRole + 1, letterRole, selectedRole };

// A contact row: the letter in a circle, the name with the phone below it,
// and a check mark at the end of the chosen row, which is tinted.
class ContactRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Two text lines and 20 pixels of air: a font 16 high gives rows of 52. The height depends
        // on the font alone, which is what lets the list use uniform item sizes.
        return {option.rect.width(), option.fontMetrics.height() * 2 + 20};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        const bool chosen = index.data(selectedRole).toBool();
        const QColor accent(0x8B, 0x5C, 0xF6);
        const ThemeData& theme = AppTheme::current();
        // A tint of the accent over the list, so the theme's text reads on it
        // (a fixed pale violet held white names on the dark theme).
        QColor tint = accent;
        tint.setAlpha(38);
        // The background the text ends up on; both text colours below are picked against it, so a
        // tinted row and a plain one may get different tones.
        const QColor ground = chosen ? toneOver(tint, theme.components.dataTable.rows) : theme.components.dataTable.rows;
        if (chosen) {
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(r, 8, 8);
        }
        const bool rtl = option.direction == Qt::RightToLeft;
        // With a row 52 high, r is 48 and the circle 36 across. The text then starts 54 in from
        // r's edge: 6 before the circle, 36 for it and 12 after.
        const int d = r.height() - 12;
        QRect circle(0, 0, d, d);
        circle.moveCenter(QPoint(rtl ? r.right() - 6 - d / 2 : r.left() + 6 + d / 2, r.center().y()));
        p->setBrush(chosen ? accent : QColor(0xE5, 0xE7, 0xEB));
        p->drawEllipse(circle);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        // The grey circle is light in every theme: its letter stays dark.
        p->setPen(chosen ? QColor(Qt::white) : QColor(0x37, 0x41, 0x51));
        p->drawText(circle, Qt::AlignCenter, index.data(letterRole).toString());
        // Room kept at the far end for the 20 pixel mark, so a long name is cut short before it
        // rather than running under it.
        const int check = chosen ? 24 : 0;
        QRect text = r.adjusted(d + 18, 4, -8 - check, -4);
        if (rtl) text = r.adjusted(8 + check, 4, -(d + 18), -4);
        const QString phone = index.data(phoneRole).toString();
        // Absolute: the painter mirrors a plain side on an Arabic desktop, which
        // put a Latin name at the row's far end, away from its circle.
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        QFont name = option.font;
        name.setWeight(QFont::DemiBold);
        p->setFont(name);
        p->setPen(readableTone(theme.scheme.onSurface, ground));
        // The name takes the upper half when a phone follows; without one it has the full height
        // and so sits centred beside the circle.
        const QRect nameRect = phone.isEmpty() ? text : text.adjusted(0, 0, 0, -text.height() / 2);
        // Measured in the semi-bold font it is drawn with; the row's plain font would give a
        // different width and cut at the wrong place.
        p->drawText(nameRect, side, QFontMetrics(name).elidedText(index.data().toString(), Qt::ElideRight,
                                                                   nameRect.width()));
        if (!phone.isEmpty()) {
            p->setFont(option.font);
            p->setPen(readableTone(theme.colors.textSecondary, ground));
            p->drawText(text.adjusted(0, text.height() / 2, 0, 0), side, figureInLine(phone, rtl));
        }
        if (chosen) {
            const QPixmap mark = MaterialIcons::pixmap(MaterialIcons::checkCircle, accent, 20);
            const int x = rtl ? r.left() + 8 : r.right() - 8 - 20;
            p->drawPixmap(x, r.center().y() - 10, mark);
        }
        p->restore();
    }
};

}  // namespace

// The shown contacts as rows, made when painted: tens of thousands of
// contacts refilter at each keystroke without building an item each.
class ContactRows : public QAbstractListModel {
public:
    // Copies nothing: the three references are the dialog's own members, so they must outlive any
    // use of the model, and a change to them reaches the view only through reset().
    ContactRows(const std::vector<db::Contact>& offered, const std::vector<int>& shown,
                const std::optional<db::Contact>& selected, QObject* parent)
        : QAbstractListModel(parent), offered_(offered), shown_(shown), selected_(selected)
    {
    }
    void reset()
    {
        // A reset also clears the view's current row and selection, which is why refreshList sets
        // the current row again afterwards.
        beginResetModel();
        endResetModel();
    }
    [[nodiscard]] int rowCount(const QModelIndex& parent) const override
    {
        // A flat list: rows have no children, so a valid parent counts zero.
        return parent.isValid() ? 0 : int(shown_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.row() >= int(shown_.size())) return {};
        // Two steps: the row gives an index in shown_, and that gives the contact. With shown_
        // holding 4 and 9, row 1 is offered_[9].
        const db::Contact& c = offered_[shown_[index.row()]];
        switch (role) {
        case Qt::DisplayRole: return c.name;
        case phoneRole: return c.phoneNumber.value_or(QString());
        case letterRole: return circleLetter(c.name);
        // Compared by id, so the mark stays on the right person when a search moves the row or a
        // reload replaces the contact objects.
        case selectedRole: return selected_ && selected_->id == c.id;
        default: return {};
        }
    }

private:
    const std::vector<db::Contact>& offered_;
    const std::vector<int>& shown_;
    const std::optional<db::Contact>& selected_;
};

AddEmployeeStep1Dialog::AddEmployeeStep1Dialog(HrServiceContext context, CreatePerson createPerson, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), createPerson_(std::move(createPerson))
{
    setObjectName(QStringLiteral("addEmployeeStep1"));
    setWindowTitle(HrPageWords()("Add New Employee", "إضافة موظف جديد"));
    setMaximumSize(400, 500);
    resize(400, 500);
    auto* root = new QVBoxLayout(this);
    buildHeader();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("contactSearch"));
    search_->setPlaceholderText(HrPageWords()("Search contacts...", "ابحث في جهات الاتصال..."));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(0xe8b6, palette().color(QPalette::PlaceholderText), 18),  // search
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &AddEmployeeStep1Dialog::setSearchText);
    root->addWidget(search_);
    auto* create = new QPushButton(HrPageWords()("Create New Person", "إنشاء شخص جديد"), this);
    create->setObjectName(QStringLiteral("createNewPerson"));
    create->setIcon(MaterialIcons::icon(0xe145, QColor(0x25, 0x63, 0xEB), 18));  // add
    // Centred as one: a right-to-left page otherwise pulls icon and words apart.
    create->setStyleSheet(QStringLiteral("QPushButton { text-align: center; }"));
    create->setFlat(true);
    connect(create, &QPushButton::clicked, this, &AddEmployeeStep1Dialog::createNewPerson);
    root->addWidget(create);
    rows_ = new ContactRows(offered_, shown_, selected_, this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("contactList"));
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new ContactRowDelegate(list_));
    // The selection model comes into being here, so the connection to it below must follow this
    // call; setting another model later would drop that connection.
    list_->setModel(rows_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // The arrows and Space choose as a click does, so the tinted row shows
    // where the keys are and Return goes on with it.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& now) {
        // An empty selection is passed over, so losing the highlighted row does not clear the
        // chosen person.
        if (!now.indexes().isEmpty()) selectRow(now.indexes().constFirst().row());
    });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("noContacts"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setObjectName(QStringLiteral("noContactsIcon"));
    emptyIcon->setPixmap(MaterialIcons::pixmap(0xea76, palette().color(QPalette::PlaceholderText), 48));  // search off
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(HrPageWords()("No contacts found", "لا توجد جهات اتصال"), empty_);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    // The list and the empty notice have equal stretch and take the same place; refreshList shows
    // one of them at a time.
    root->addWidget(list_, 1);
    root->addWidget(empty_, 1);
    auto* footer = new QHBoxLayout;
    auto* cancel = new QPushButton(HrPageWords()("Cancel", "إلغاء"), this);
    // A plain word, as in every people form: only Next is filled.
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    next_ = new QPushButton(HrPageWords()("Next", "التالي"), this);
    next_->setObjectName(QStringLiteral("next"));
    // Forward points leftwards on a right-to-left page.
    const char16_t forward = QGuiApplication::isRightToLeft() ? 0xe5c4 : 0xe5c8;  // arrow back / forward
    // In the filled button's label colour (white sat on the dark theme's light grey).
    next_->setIcon(MaterialIcons::icon(forward, AppTheme::current().scheme.onPrimary, 18));
    next_->setProperty("glyph", int(forward));
    next_->setDefault(true);
    // Stays off until selectRow makes the first choice. As the default button it also answers
    // Return, which does nothing while it is disabled.
    next_->setEnabled(false);
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(next_);
    root->addLayout(footer);
    // Comes after all widgets are made, since it reads the search field and refreshes the list and
    // the empty notice.
    loadContacts();
    search_->setFocus(Qt::OtherFocusReason);
}

void AddEmployeeStep1Dialog::buildHeader()
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("headerIcon"));
    HrFormDialog::followIconSquare(icon, 0xe7fe);  // person add
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(HrPageWords()("Add New Employee", "إضافة موظف جديد"), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    auto* subtitle = new QLabel(HrPageWords()("Step 1 of 2: Select Person", "الخطوة 1 من 2: اختيار الشخص"), this);
    subtitle->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    // English titles on the reading side of an Arabic page, not against the close button.
    for (QLabel* label : {title, subtitle})
        label->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                            Qt::AlignVCenter);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::WindowText), 20));
    close->setAutoRaise(true);
    close->setToolTip(HrPageWords()("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    EnterActivates::install(close);  // not on to Next
    row->addWidget(icon);
    row->addLayout(titles, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    // Relies on the constructor having installed its vertical layout before calling buildHeader;
    // the cast is needed because QLayout itself has no addLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Fetches the contacts anew and applies the text now in the search field. offered_, offeredTexts_
// and shown_ have to be replaced together, as the indexes in shown_ mean nothing against another
// list; shownQuery_ is set with them because the next search may narrow from it.
void AddEmployeeStep1Dialog::loadContacts()
{
    offered_ = EmployeeHiringService(context_).getHireableContacts();
    offeredTexts_ = EmployeeHiringService::searchTexts(offered_);
    shownQuery_ = search_->text().toLower();
    shown_ = EmployeeHiringService::search(offeredTexts_, shownQuery_);
    refreshList();
}

void AddEmployeeStep1Dialog::setSearchText(const QString& text)
{
    // The field's change signal brings the text back here.
    if (search_->text() != text) {
        search_->setText(text);
        return;
    }
    const QString query = text.toLower();
    // A query that contains the last one keeps a part of its answer.
    const bool narrower = query.contains(shownQuery_);
    // Going from "sa" to "sam" searches only the rows already shown; going back to "sa", or on to
    // "tom", passes null and drops the earlier answer, which could lack matches.
    shown_ = EmployeeHiringService::search(offeredTexts_, query, narrower ? &shown_ : nullptr);
    shownQuery_ = query;
    refreshList();
}

// Brings the view in line with shown_ and selected_. A chosen person whom the search hides stays
// chosen, only without a current row.
void AddEmployeeStep1Dialog::refreshList()
{
    rows_->reset();
    if (selected_)
        for (int row = 0; row < int(shown_.size()); ++row)
            if (offered_[shown_[row]].id == selected_->id) {
                // This fires the selection signal and so calls selectRow again; it returns early
                // because the id is already the chosen one.
                list_->setCurrentIndex(rows_->index(row));
                break;
            }
    list_->setVisible(!shown_.empty());
    empty_->setVisible(shown_.empty());
}

void AddEmployeeStep1Dialog::selectRow(int shownRow)
{
    if (shownRow < 0 || shownRow >= int(shown_.size())) return;
    // Ends the loop between selectRow and refreshList, and makes the click that follows a
    // selection change harmless.
    if (selected_ && selected_->id == offered_[shown_[shownRow]].id) return;
    // A copy, so the choice survives a reload of offered_.
    selected_ = offered_[shown_[shownRow]];
    next_->setEnabled(true);
    refreshList();
}

QStringList AddEmployeeStep1Dialog::shownNames() const
{
    QStringList names;
    for (int i : shown_) names << offered_[i].name;
    return names;
}

void AddEmployeeStep1Dialog::createNewPerson()
{
    if (!createPerson_) return;
    // The form runs inside the callback, and this dialog may be destroyed meanwhile; no member may
    // be touched before the pointer is checked.
    QPointer<AddEmployeeStep1Dialog> self(this);
    const std::optional<QString> id = createPerson_(this);
    // No id means that no contact was saved, and the dialog stays as it was.
    if (!self || !id) return;
    // The new contact is not in offered_ until it is read again. If the reload does not offer that
    // id, the loop finds nothing and the dialog stays open with its earlier choice.
    loadContacts();
    for (const auto& c : offered_) {
        if (c.id != *id) continue;
        // Set directly rather than through selectRow, which needs a shown row: the text still in
        // the search field may hide the new person.
        selected_ = c;
        accept();
        return;
    }
}

}  // namespace orvo

#include "moc_add_employee_step1_dialog.cpp"
