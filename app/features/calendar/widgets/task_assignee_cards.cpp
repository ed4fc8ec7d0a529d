/*
 * Shows the assignees as one card for contacts and, with the nursery enabled, a second for a
 * student, each opening a picker. The selection lives in the widget: the pickers change it through
 * toggleContact and chooseStudent, and both end in refresh, which rewrites the cards from that
 * state. The pickers open without blocking and apply each choice at once, so closing one never
 * undoes anything. The cards' inner labels are found by object name, which ties buildCard,
 * fillCard and cardText together.
 */
#include "app/features/calendar/widgets/task_assignee_cards.h"

#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/widgets/task_assignee_avatar.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace orvo {

namespace {

const QColor kCardPrimary(0xFF2196F3);
const QColor kCardGrey(0xFF9E9E9E);
const QColor kCardRed(0xFFD32F2F);
constexpr char16_t kCardPerson = 0xe7fd;
constexpr char16_t kCardSchool = 0xe80c;
constexpr char16_t kCardPlus = 0xe145;
constexpr char16_t kCardRemove = 0xe5c9;  // a round mark with its cross cut out

// A picker's header: icon, title and a close mark.
QWidget* pickerHeader(QDialog* picker, char16_t icon, const QString& title)
{
    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* i = new QLabel;
    i->setPixmap(MaterialIcons::pixmap(icon, kCardPrimary, 22));
    h->addWidget(i);
    auto* text = new QLabel(title);
    text->setStyleSheet(QStringLiteral("font-weight:600;font-size:15px;"));
    h->addWidget(text, 1);
    auto* close = new QToolButton;
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, QColor(0xFF757575)));
    close->setAutoRaise(true);
    // Closes the picker as rejected, but choices already made stay, because they were applied when
    // clicked.
    QObject::connect(close, &QToolButton::clicked, picker, &QDialog::reject);
    h->addWidget(close);
    return header;
}

// A picker over the cards, gone when closed: its column, headed as above.
QVBoxLayout* pickerColumn(QDialog* picker, const char* name, char16_t icon, const QString& title, QSize size)
{
    // The picker frees itself once closed, so a pointer returned by the show methods must not be
    // kept beyond that.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setObjectName(QLatin1String(name));
    picker->setWindowTitle(title);
    picker->resize(size);
    auto* column = new QVBoxLayout(picker);
    column->addWidget(pickerHeader(picker, icon, title));
    return column;
}

// A card reads its small caption above its value; the labels let clicks
// through to the card itself.
void fillCard(QToolButton* card, char16_t icon, bool chosen, const QString& caption, const QString& value)
{
    // The three names looked up here are given in buildCard. The results are used without a check,
    // so a card must come from there and a renamed label must be renamed in both places.
    card->findChild<QLabel*>(QStringLiteral("cardIcon"))
        ->setPixmap(MaterialIcons::pixmap(icon, chosen ? kCardPrimary : kCardGrey, 22));
    card->findChild<QLabel*>(QStringLiteral("cardCaption"))->setText(caption);
    auto* shown = card->findChild<QLabel*>(QStringLiteral("cardValue"));
    // Keeps the whole value beside the shortened one on the label. cardText reads this property,
    // so its answer does not depend on how wide the card is.
    shown->setProperty("fullText", value);
    // The theme's inks: fixed greys read too faint on the light panel and were lost on the dark one.
    const ThemeData& theme = AppTheme::current();
    card->findChild<QLabel*>(QStringLiteral("cardCaption"))
        ->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(theme.colors.textSecondary.name()));
    shown->setStyleSheet(QStringLiteral("font-weight:600;color:%1;")
                             .arg(chosen ? theme.scheme.onSurface.name() : theme.colors.textSecondary.name()));
    // The width left for the value once icon, margins and spacing are taken off, but never under
    // 40 pixels: a 300 pixel card leaves 244, an 80 pixel one gets 40 rather than 24.
    const int room = std::max(40, card->width() - 56);
    shown->setText(shown->fontMetrics().elidedText(value, Qt::ElideRight, room));
}

}  // namespace

// Takes its own copies of both lists; the pickers and the lookups work on these. The student card
// is built only with the nursery enabled, and other methods test its pointer before using it.
TaskAssigneeCards::TaskAssigneeCards(std::vector<Contact> contacts, std::vector<db::Student> students,
                                     bool nurseryEnabled, bool arabic, QWidget* parent)
    : QWidget(parent), contacts_(std::move(contacts)), students_(std::move(students)), nursery_(nurseryEnabled),
      arabic_(arabic)
{
    // Starts stacked; resizeEvent turns it sideways once the width is known.
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    layout_->addWidget(buildCard(contactCard_, contactEnd_, "contacts"), 1);
    connect(contactCard_, &QToolButton::clicked, this, [this] { (void)showContactSelection(); });
    // The small button has two jobs, matching the icon refresh gives it: with contacts selected it
    // clears them all, otherwise it opens the picker like the card itself.
    connect(contactEnd_, &QToolButton::clicked, this, [this] {
        if (selected_.empty()) {
            (void)showContactSelection();
            return;
        }
        selected_.clear();
        refresh();
    });
    if (nursery_) {
        layout_->addWidget(buildCard(studentCard_, studentEnd_, "student"), 1);
        connect(studentCard_, &QToolButton::clicked, this, [this] { (void)showStudentSelection(); });
        connect(studentEnd_, &QToolButton::clicked, this, [this] {
            // Tests for a student that is found in the list, not just for a stored id, so the
            // action agrees with the icon shown.
            if (chosenStudent()) chooseStudent(std::nullopt);
            else (void)showStudentSelection();
        });
    }
    // The cards are built without texts or icons; this first call fills them in.
    refresh();
}

// Both texts are decoded as UTF-8, which the Arabic literals need.
QString TaskAssigneeCards::t(const char* en, const char* ar) const
{
    return arabic_ ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

// Hands the two buttons back through the reference parameters and returns the frame around them.
// The trailing button is named after the card, for example "contactsEnd".
QWidget* TaskAssigneeCards::buildCard(QToolButton*& card, QToolButton*& trailing, const char* name)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("assigneeCard"));
    box->setStyleSheet(
        QStringLiteral("#assigneeCard{border:1px solid %1;border-radius:10px;}").arg(AppTheme::current().colors.border.name()));
    // Keeps a card at its own height when the column has more room to give.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(4, 2, 4, 2);
    card = new QToolButton;
    card->setObjectName(QString::fromLatin1(name));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setAutoRaise(true);
    card->setStyleSheet(QStringLiteral("QToolButton{border:none;}"));
    auto* inside = new QHBoxLayout(card);
    inside->setContentsMargins(6, 4, 6, 4);
    inside->setSpacing(8);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("cardIcon"));
    inside->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("cardCaption"));
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("cardValue"));
    // The value is cut to the card's width rather than widening it.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(caption);
    texts->addWidget(value);
    inside->addLayout(texts, 1);
    // The labels lie on top of the button and would otherwise take the clicks meant for it.
    for (QLabel* l : {icon, caption, value}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A tool button sizes itself by its own icon and text, not by a layout placed inside it, so
    // the height for the two text lines is set by hand.
    card->setMinimumHeight(44);
    h->addWidget(card, 1);
    trailing = new QToolButton;
    trailing->setObjectName(QString::fromLatin1(name) + QStringLiteral("End"));
    trailing->setAutoRaise(true);
    h->addWidget(trailing);
    return box;
}

// Null both when nothing is chosen and when the stored id is not in the list. The pointer leads
// into `students_` and holds only while that vector is unchanged.
const db::Student* TaskAssigneeCards::chosenStudent() const
{
    if (!studentId_) return nullptr;
    const auto found = std::find_if(students_.begin(), students_.end(), [&](const db::Student& s) { return s.id == *studentId_; });
    return found == students_.end() ? nullptr : &*found;
}

namespace {
// Joins caption and value as in "Contacts:  None", using the uncut value.
QString cardText(const QToolButton* card)
{
    return card->findChild<QLabel*>(QStringLiteral("cardCaption"))->text() + QStringLiteral(":  ") +
           card->findChild<QLabel*>(QStringLiteral("cardValue"))->property("fullText").toString();
}
}  // namespace

QString TaskAssigneeCards::contactCardText() const
{
    return cardText(contactCard_);
}

// Empty when there is no student card.
QString TaskAssigneeCards::studentCardText() const
{
    return studentCard_ ? cardText(studentCard_) : QString();
}

// Rewrites both cards from the selection. It is called after every change, and on resizing because
// the shown value is cut to the card's width.
void TaskAssigneeCards::refresh()
{
    const std::size_t n = selected_.size();
    // Nobody reads "None", one contact shows by name, and more are counted: three give "3
    // selected".
    const QString value = n == 0   ? t("None", "لا شيء")
                          : n == 1 ? selected_.front().name
                                   : QString::number(n) + t(" selected", " محدد");
    fillCard(contactCard_, kCardPerson, n > 0, t("Contacts", "جهات الاتصال"), value);
    contactEnd_->setIcon(n ? MaterialIcons::icon(kCardRemove, kCardRed) : MaterialIcons::icon(kCardPlus, kCardGrey));
    contactEnd_->setToolTip(n ? t("Remove contacts", "إزالة جهات الاتصال") : t("Add contacts", "إضافة جهات اتصال"));
    // Without the nursery there is no second card to fill.
    if (!studentCard_) return;
    const db::Student* chosen = chosenStudent();
    // An id that matches no student shows as "None", with the grey plus, just as if nothing were
    // chosen.
    fillCard(studentCard_, kCardSchool, chosen != nullptr, t("Student", "طالب"),
             chosen ? TaskAssignees::displayName(*chosen) : t("None", "لا شيء"));
    studentEnd_->setIcon(chosen ? MaterialIcons::icon(kCardRemove, kCardRed)
                                : MaterialIcons::icon(kCardPlus, kCardGrey));
    studentEnd_->setToolTip(chosen ? t("Remove student", "إزالة الطالب") : t("Choose student", "اختيار طالب"));
}

// Cuts the values anew for the current width and arranges the cards: side by side from 400 pixels,
// stacked at 399 and below, or whenever there is no student card.
void TaskAssigneeCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
    const bool side = nursery_ && event->size().width() >= 400;
    // Left to right is mirrored by the layout itself in Arabic.
    const auto direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Most resizes do not cross the limit, so the layout is left alone then.
    if (layout_->direction() == direction) return;
    layout_->setDirection(direction);
    layout_->activate();
    // Turning the layout changes the height the widget asks for, and the parent's layout has to be
    // told.
    updateGeometry();
}

// Removes the contact if it is selected, otherwise appends a copy from the known contacts, so the
// selection keeps the order of choosing. An id that is in neither list changes nothing.
void TaskAssigneeCards::toggleContact(const QString& contactId)
{
    const auto chosen =
        std::find_if(selected_.begin(), selected_.end(), [&](const Contact& c) { return c.id == contactId; });
    if (chosen != selected_.end()) {
        selected_.erase(chosen);
    } else {
        for (const Contact& c : contacts_)
            if (c.id == contactId) selected_.push_back(c);
    }
    refresh();
}

// Replaces the single choice; no value clears it. The id is not checked against the list here, as
// chosenStudent settles that when the cards are drawn.
void TaskAssigneeCards::chooseStudent(std::optional<qint64> studentId)
{
    studentId_ = studentId;
    refresh();
}

// Several contacts can be ticked, so a click toggles one and leaves the picker open. Done merely
// closes it.
QDialog* TaskAssigneeCards::showContactSelection()
{
    auto* picker = new QDialog(this);
    auto* v = pickerColumn(picker, "contactPicker", kCardPerson, t("Select Contacts", "اختر جهات الاتصال"), QSize(300, 400));
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(t("Search...", "بحث..."));
    search->addAction(MaterialIcons::icon(0xe8b6, QColor(0xFF757575)), QLineEdit::LeadingPosition);
    v->addWidget(search);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("contacts"));
    list->setIconSize(QSize(28, 28));
    // A chosen row's tick box filled in the theme's primary with its tick, as the program's check boxes.
    const ThemeData& theme = AppTheme::current();
    list->setStyleSheet(QStringLiteral("QListView::indicator{width:16px;height:16px;border:2px solid %1;border-radius:3px;"
                                       "background:%2;}"
                                       "QListView::indicator:checked{background:%3;border-color:%3;"
                                       "image:url(:/theme/tick_%4.png);}")
                            .arg(theme.colors.iconMuted.name(), theme.scheme.surface.name(), theme.scheme.primary.name(),
                                 theme.isDark() ? QStringLiteral("dark") : QStringLiteral("light")));
    v->addWidget(list, 1);
    // The list a picker started with, until the search text changes.
    const auto fill = [this, list, search] {
        // Rebuilds the whole list from the current selection, so ticks and bold names need no
        // updating of their own.
        list->clear();
        // Lowered once here and handed to pickerMatches for each contact.
        const QString q = search->text().toLower();
        for (const Contact& c : contacts_) {
            if (!TaskAssignees::pickerMatches(c, q)) continue;
            auto* item = new QListWidgetItem(c.name, list);
            // A contact without an id stores an empty string, which the click handler ignores, so
            // it is listed but cannot be ticked.
            item->setData(Qt::UserRole, c.id.value_or(QString()));
            item->setIcon(QIcon(TaskAssigneeAvatar::of(c.image, TaskAssignees::initial(c.name), kCardPrimary, 28)));
            const bool on = std::any_of(selected_.begin(), selected_.end(), [&](const Contact& s) { return s.id == c.id; });
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            QFont f = item->font();
            f.setWeight(on ? QFont::DemiBold : QFont::Normal);
            item->setFont(f);
        }
        // The message is itself a row, but carries no id, so clicking it does nothing. Its wording
        // depends on whether a search was typed.
        if (list->count() == 0)
            new QListWidgetItem(q.isEmpty() ? t("No contacts", "لا توجد جهات اتصال") : t("No results", "لا توجد نتائج"), list);
    };
    // With the picker as context the connection ends when the picker is destroyed, along with the
    // search field and list the lambda uses.
    connect(search, &QLineEdit::textChanged, picker, fill);
    // Works on clicks anywhere in the row, and the tick is drawn again from the selection rather
    // than read from the item.
    connect(list, &QListWidget::itemClicked, picker, [this, fill](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (id.isEmpty()) return;
        toggleContact(id);
        // Rebuilt after the click has been handled: the item is still in use now.
        QMetaObject::invokeMethod(this, fill, Qt::QueuedConnection);
    });
    auto* done = new QPushButton(t("Done", "تم"));
    done->setObjectName(QStringLiteral("done"));
    done->setStyleSheet(QStringLiteral("color:#2196F3;font-weight:600;"));
    connect(done, &QPushButton::clicked, picker, &QDialog::accept);
    v->addWidget(done, 0, Qt::AlignHCenter);
    fill();
    // Returns at once and leaves the picker modal to its window, so the caller gets it while it is
    // still open.
    picker->open();
    return picker;
}

// A single choice: clicking a student stores it and closes the picker, so no Done button is
// needed.
QDialog* TaskAssigneeCards::showStudentSelection()
{
    auto* picker = new QDialog(this);
    auto* v = pickerColumn(picker, "studentPicker", kCardSchool, t("Select Student", "اختر الطالب"), QSize(280, 350));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("students"));
    list->setIconSize(QSize(28, 28));
    for (const db::Student& s : students_) {
        // An empty `studentId_` equals no id, so no row is marked before a choice is made.
        const bool chosen = studentId_ == s.id;
        auto* item = new QListWidgetItem(TaskAssignees::displayName(s), list);
        item->setData(Qt::UserRole, s.id);
        item->setIcon(QIcon(TaskAssigneeAvatar::of(s.photo, TaskAssignees::initial(s.firstName), kCardPrimary, 28)));
        if (chosen) {
            QFont f = item->font();
            f.setWeight(QFont::DemiBold);
            item->setFont(f);
            item->setText(item->text() + QStringLiteral("  ✓"));
            item->setForeground(kCardPrimary);
        }
    }
    if (students_.empty()) new QListWidgetItem(t("No students available", "لا يوجد طلاب متاحون"), list);
    connect(list, &QListWidget::itemClicked, picker, [this, picker](QListWidgetItem* item) {
        const QVariant id = item->data(Qt::UserRole);
        // The "No students available" row holds no data. Testing the variant's validity, not its
        // number, tells that row apart from a student whose id is 0.
        if (!id.isValid()) return;
        chooseStudent(id.toLongLong());
        picker->accept();
    });
    v->addWidget(list, 1);
    // Goes by the stored id, not by chosenStudent, so even an id missing from the list can be
    // cleared here.
    if (studentId_) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
        v->addWidget(line);
        auto* clear = new QPushButton(t("Clear selection", "مسح الاختيار"));
        clear->setObjectName(QStringLiteral("clearSelection"));
        clear->setFlat(true);
        clear->setStyleSheet(QStringLiteral("color:#D32F2F;"));
        connect(clear, &QPushButton::clicked, picker, [this, picker] {
            // Updates the cards first, then closes the picker, the same order as when a student is
            // clicked.
            chooseStudent(std::nullopt);
            picker->accept();
        });
        v->addWidget(clear);
    }
    picker->open();
    return picker;
}

}  // namespace orvo

#include "moc_task_assignee_cards.cpp"
