// The calendar page's filter menu (grouping, sort order, custom filter), the
// grouping choice and the filter dialog. The dialog edits a copy of the
// filters and hands it to the controller on Apply only.
#include "app/features/calendar/pages/calendar_page.h"

#include "app/features/calendar/services/calendar_page_filters.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QRegion>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// One way of grouping with all its texts. The paired texts hold English first and Arabic second,
// the order in which t() is given them; the menu label has one form for both languages.
struct GroupingChoice {
    TaskGroupingType type;
    char16_t icon;
    const char* menuLabel;
    const char* title[2];
    const char* subtitle[2];
};

// Serves both the menu, which shows the entry in force, and the sheet, which lists them all in
// this order. A grouping type without an entry here would have no line in the menu and could not
// be chosen.
const GroupingChoice kGroupings[] = {
    {TaskGroupingType::none, 0xe896, "No Group", {"No Grouping", "بدون تجميع"},
     {"Display all events in a single list", "عرض جميع الأحداث في قائمة واحدة"}},
    {TaskGroupingType::category, 0xe574, "Category", {"By Category", "حسب الفئة"},
     {"Group events by their category", "تجميع الأحداث حسب فئتها"}},
    {TaskGroupingType::date, 0xe8b5, "Time", {"By Time", "حسب الوقت"}, {"by time", "حسب الوقت"}},
    {TaskGroupingType::contact, 0xe7fd, "Contact", {"By Contact", "حسب جهة الاتصال"},
     {"Group events by assigned contact", "تجميع الأحداث حسب جهة الاتصال المعينة"}},
};

// A combo of fixed (label, value) entries showing the current value.
template <typename T>
QComboBox* choiceBox(const std::vector<std::pair<QString, std::optional<T>>>& entries, const std::optional<T>& current,
                     std::function<void(std::optional<T>)> chosen, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // Row numbers equal positions in entries, which is what lets the handler below turn an index
    // back into a value.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        box->addItem(entries[i].first);
        // Two empty optionals compare equal, so an unset filter selects the "All" entry. If no
        // value matches, the box stays on its first row.
        if (entries[i].second == current) box->setCurrentIndex(int(i));
    }
    // Connected after the box is filled, so adding rows and choosing the current one do not report
    // a choice. The entries are copied into the handler, as the caller's list may be a temporary.
    QObject::connect(box, &QComboBox::currentIndexChanged, parent,
                     [entries, chosen](int index) { chosen(entries.at(std::size_t(index)).second); });
    return box;
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    // English titles stay English in Arabic too; they still start at the dialog's start edge.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (parent->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

// Keeps a field's icon at the leading edge of a drop-down, its text moved past it.
class LeadingIcon : public QObject {
public:
    // The box is the parent of both this object and the icon label, so they go away with it and
    // need no owner elsewhere.
    LeadingIcon(QComboBox* box, char16_t glyph) : QObject(box), box_(box), icon_(new QLabel(box))
    {
        icon_->setObjectName(QStringLiteral("fieldIcon"));
        icon_->setPixmap(MaterialIcons::icon(glyph, AppTheme::current().colors.textSecondary, 20).pixmap(20, 20));
        icon_->setFixedSize(20, 20);
        // Lets a click on the icon pass through to the box, which then opens its list as if the
        // icon were not there.
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // 40 pixels are the 12 before the icon, its width of 20 and a gap of 8. The side is chosen
        // once, so the box must already have its final layout direction when it is wrapped.
        box->setStyleSheet(QStringLiteral("QComboBox { padding-%1: 40px; }")
                               .arg(box->isRightToLeft() ? QStringLiteral("right") : QStringLiteral("left")));
        // The icon lies in no layout, so the box's own events are watched to keep it in place;
        // place() is called once directly for the size the box has now.
        box->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
        // Returning false hands the event on, so the box still handles its own resizing and
        // showing.
        return false;
    }

private:
    void place()
    {
        // The gap to the leading edge is 12 pixels. In a box 300 wide the icon starts at 12, or at
        // 300 - 12 - 20 = 268 from right to left.
        const int x = box_->isRightToLeft() ? box_->width() - 12 - icon_->width() : 12;
        icon_->move(x, (box_->height() - icon_->height()) / 2);
    }
    QComboBox* box_;
    QLabel* icon_;
};

// Returns the same box, so the call can be wrapped around its creation. The new object is not kept
// because the box owns it.
QComboBox* withIcon(QComboBox* box, char16_t glyph)
{
    new LeadingIcon(box, glyph);
    return box;
}

// The grey circle with a contact's first letter that leads each contact entry.
QIcon initialIcon(const QString& name)
{
    // The pixmap is made in device pixels and told its ratio, so the drawing below can use 24 by
    // 24 units while staying sharp: at a ratio of 2 it holds 48 by 48 pixels.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(24, 24) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    painter.drawEllipse(QRectF(0, 0, 24, 24));
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x42, 0x42, 0x42));
    // Spaces around the name must not become the initial: "  sara" gives "S". A name that is empty
    // or all spaces gives "?".
    const QString trimmed = name.trimmed();
    painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper());
    return QIcon(pixmap);
}

}  // namespace

// Opens the menu under the filter button and returns at once, without waiting for a choice. Each
// entry acts through its own connection, and the menu deletes itself on closing.
QWidget* CalendarPage::showFilterMenu()
{
    const ThemeData& theme = AppTheme::current();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("calendarFilterMenu"));
    menu->setFixedWidth(220);
    // Only the grouping in force gets a line, with its own icon and label. Clicking it opens the
    // sheet that holds the alternatives.
    for (const GroupingChoice& g : kGroupings)
        if (g.type == controller_->groupingType())
            connect(menu->addAction(MaterialIcons::icon(g.icon, theme.scheme.onSurface, 20), QString::fromUtf8(g.menuLabel)),
                    &QAction::triggered, this, [this] { showGroupingChoice(); });
    // The line names the order in force and a click switches to the other one: "Ascending" leads
    // to descending. The handler uses the order read at opening.
    const bool ascending = controller_->sortOrder() == TaskSortOrder::ascending;
    connect(menu->addAction(MaterialIcons::icon(ascending ? 0xe5d8 : 0xe5db, theme.scheme.onSurface, 20),
                            ascending ? t("Ascending", "تصاعدي") : t("Descending", "تنازلي")),
            &QAction::triggered, this, [this, ascending] {
                controller_->setSortOrder(ascending ? TaskSortOrder::descending : TaskSortOrder::ascending);
            });
    // The custom filter stands apart from the two list choices, behind a thin line.
    menu->addSeparator();
    menu->setStyleSheet(QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }")
                            .arg(theme.colors.divider.name()));
    connect(menu->addAction(MaterialIcons::icon(0xe152, theme.scheme.onSurface, 20), t("Custom Filter", "تصفية مخصصة")),
            &QAction::triggered, this, [this] { showFilterDialog(); });
    // Under the button: right edges aligned, left edges in a right-to-left layout.
    const QPoint below = filter_->mapToGlobal(QPoint(0, filter_->height() + 4));
    // popup() takes the top left corner, so the fixed menu width of 220 is needed to align the
    // right edges: a button 40 wide at x 900 puts the menu at 900 + 40 - 220 = 720.
    menu->popup(isRightToLeft() ? below : QPoint(below.x() + filter_->width() - 220, below.y()));
    // The button stays shaded while its menu is open (the style sheet has no look for a held-down tool button).
    QColor shade = theme.scheme.primary;
    shade.setAlphaF(0.12f);
    // The shade is partly transparent, and a plain name() would drop that; the HexArgb form keeps
    // the alpha of 0.12 in the style sheet.
    filter_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                               .arg(shade.name(QColor::HexArgb)));
    filter_->setDown(true);
    // Tied to the menu's destruction, so the button is released whether an entry was chosen or the
    // menu was dismissed. The button is the context object, so nothing runs if it is deleted
    // first.
    connect(menu, &QObject::destroyed, filter_, [button = filter_] {
        button->setDown(false);
        button->setStyleSheet(QString());
    });
    return menu;
}

// Shows all groupings in a sheet at the bottom of the page. A click on a row applies it and closes
// the sheet; there is no separate confirmation.
QWidget* CalendarPage::showGroupingChoice()
{
    const ThemeData& theme = AppTheme::current();
    auto* dialog = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("groupingChoice"));
    dialog->setLayoutDirection(layoutDirection());
    dialog->setModal(true);
    const QColor purple = theme.colors.purple;
    const QColor card = theme.cardColor;
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    // A sheet along the page's bottom edge, its top corners rounded.
    auto* sheet = new QFrame(dialog);
    sheet->setObjectName(QStringLiteral("groupingSheet"));
    sheet->setStyleSheet(QStringLiteral("#groupingSheet { background: %1; border-top-left-radius: 20px; "
                                        "border-top-right-radius: 20px; }")
                             .arg(card.name()));
    outer->addWidget(sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 16, 20, 20);
    auto* header = new QHBoxLayout;
    auto* headerIcon = new QLabel(sheet);
    headerIcon->setPixmap(MaterialIcons::icon(0xe53b, purple, 24).pixmap(24, 24));
    auto* heading = new QLabel(t("Group By", "تجميع حسب"), sheet);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
    header->addWidget(headerIcon);
    header->addWidget(heading, 1);
    column->addLayout(header);
    for (const GroupingChoice& g : kGroupings) {
        // The row in force differs in four ways, all driven by this flag: a solid icon box, an
        // icon in the card colour, a bold purple title and a check mark.
        const bool current = g.type == controller_->groupingType();
        // Flat, so the program's filled button look stays off the row.
        auto* row = new QPushButton(sheet);
        row->setObjectName(QStringLiteral("groupingOption"));
        row->setFlat(true);
        row->setCheckable(true);
        row->setChecked(current);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(60);
        QColor hover = purple;
        hover.setAlphaF(0.06f);
        row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 12px; }"
                                          "QPushButton:hover { background: %1; }")
                               .arg(hover.name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        QColor box = purple;
        // The icon box is full purple on the current row and a tenth as strong on the others,
        // where the icon itself is purple and needs a pale ground.
        if (!current) box.setAlphaF(0.1f);
        auto* icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("groupingIcon"));
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(MaterialIcons::icon(g.icon, current ? card : purple, 22).pixmap(22, 22));
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(box.name(QColor::HexArgb)));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(t(g.title[0], g.title[1]), row);
        title->setObjectName(QStringLiteral("groupingTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: %1; color: %2; background: transparent;")
                                 .arg(current ? 700 : 500)
                                 .arg(current ? purple.name() : theme.scheme.onSurface.name()));
        auto* subtitle = new QLabel(t(g.subtitle[0], g.subtitle[1]), row);
        subtitle->setObjectName(QStringLiteral("groupingSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                    .arg(theme.colors.textSecondary.name()));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addWidget(icon);
        line->addSpacing(8);
        line->addLayout(texts, 1);
        if (current) {
            auto* check = new QLabel(row);
            check->setObjectName(QStringLiteral("groupingCheck"));
            check->setPixmap(MaterialIcons::icon(0xe86c, purple, 22).pixmap(22, 22));
            check->setStyleSheet(QStringLiteral("background: transparent;"));
            line->addWidget(check);
        }
        // Labels cover most of the row. Made transparent to the mouse, they leave hover, cursor
        // and clicks to the button beneath. This runs after the optional check mark is added, so
        // that one is included.
        for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The new grouping is set before the sheet closes. The type is copied into the handler, so
        // it does not depend on the loop.
        connect(row, &QPushButton::clicked, dialog, [this, dialog, type = g.type] {
            controller_->setGroupingType(type);
            dialog->accept();
        });
        column->addWidget(row);
    }
    // As wide as the page, up to 640. On a page 1000 wide the sheet is 640 and starts at (1000 -
    // 640) / 2 = 180.
    const int width = std::min(this->width(), 640);
    dialog->setFixedWidth(width);
    // The height has to be settled here, with the width already fixed, because both the mask and
    // the position below are computed from it.
    dialog->adjustSize();
    // A mask, not a see-through window: without a compositor the corners would be black.
    QPainterPath shape;
    // The shape is 20 pixels taller than the dialog, the same as the corner radius, so the lower
    // round corners fall outside it. For a height of 400 the rectangle ends at 420 and the sheet's
    // bottom corners stay square.
    shape.addRoundedRect(QRectF(0, 0, width, dialog->height() + 20), 20, 20);
    dialog->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    // The dialog is a window of its own and is placed in screen coordinates, so the page's bottom
    // edge is converted first; the sheet's height is then subtracted to find its top.
    const QPoint bottom = mapToGlobal(QPoint((this->width() - width) / 2, height()));
    dialog->move(bottom.x(), bottom.y() - dialog->height());
    // The window behind is dimmed while the sheet is up: a card-coloured sheet on the white page had no edge.
    QWidget* host = window();
    auto* barrier = new QWidget(host);
    barrier->setObjectName(QStringLiteral("groupingBarrier"));
    barrier->setAttribute(Qt::WA_StyledBackground);
    barrier->setStyleSheet(QStringLiteral("#groupingBarrier { background: rgba(0, 0, 0, 138); }"));
    // Covers the whole window as it is when the sheet opens. It follows the dialog through the two
    // connections below: hidden when the dialog finishes, freed when it is destroyed.
    barrier->setGeometry(host->rect());
    barrier->show();
    barrier->raise();
    connect(dialog, &QObject::destroyed, barrier, &QObject::deleteLater);
    connect(dialog, &QDialog::finished, barrier, &QWidget::hide);
    dialog->open();
    return dialog;
}

// Each field writes its choice straight into the shared copy, and Apply passes that copy on whole.
// Closing in any other way drops it.
QWidget* CalendarPage::showFilterDialog()
{
    auto* dialog = pageDialog("filterDialog", QStringLiteral("Filter Tasks"));
    dialog->setMinimumWidth(360);
    // The handlers outlive this function, so they share ownership of the copy. It is freed with
    // the last of them, when the dialog and its fields are deleted.
    auto edited = std::make_shared<TaskFilters>(controller_->filters());
    auto* column = new QVBoxLayout(dialog);
    auto* titleRow = new QHBoxLayout;
    auto* heading = sectionLabel(QStringLiteral("Filter Tasks"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
    titleRow->addWidget(heading, 1);
    // Offered only when a filter is in force at opening. Choices made in the dialog do not bring
    // the button up.
    if (controller_->filters().any()) {
        auto* clear = new QPushButton(QStringLiteral("Clear All"), dialog);
        clear->setFlat(true);
        connect(clear, &QPushButton::clicked, this, [this, dialog] {
            // Closes without applying the edited copy, then clears the controller's filters, so
            // nothing picked in the dialog survives.
            dialog->reject();
            controller_->clearFilters();
        });
        titleRow->addWidget(clear);
    }
    column->addLayout(titleRow);
    // 8 pixels under each bold label, 16 between sections (the style's 6 ran them together).
    column->setSpacing(8);
    const auto addSection = [column, dialog](const QString& text) {
        column->addSpacing(8);
        auto* label = sectionLabel(text, dialog);
        label->setObjectName(QStringLiteral("filterSection"));
        column->addWidget(label);
    };

    addSection(QStringLiteral("Filter by Contact"));
    auto* contactSearch = new QLineEdit(dialog);
    contactSearch->setObjectName(QStringLiteral("contactSearch"));
    contactSearch->setPlaceholderText(QStringLiteral("Search contacts..."));
    contactSearch->addAction(MaterialIcons::icon(0xe8b6, AppTheme::current().colors.textSecondary, 18),
                             QLineEdit::LeadingPosition);
    contactSearch->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 8px; }"));
    // Built by hand rather than with choiceBox(), because its rows change with the search text;
    // each row therefore carries its contact id as item data.
    auto* contact = withIcon(new QComboBox(dialog), 0xe7fd);
    contact->setObjectName(QStringLiteral("contactFilter"));
    // Rebuilds the list for a search text. It runs once with an empty text to fill the box and
    // then on each change of the search field.
    auto fillContacts = [this, contact, edited](const QString& text) {
        // Clearing and adding rows changes the current index, and the handler below would then
        // write to edited->contactId on every typed letter. With the signals blocked, a refill
        // leaves the chosen contact untouched.
        const QSignalBlocker block(contact);
        contact->clear();
        contact->addItem(QStringLiteral("All Contacts"));
        for (const Contact& c : calendar_filters::matchingContacts(controller_->contacts(), text)) {
            const QString position = c.position.value_or(QString());
            // The position is added only when there is one: "Sara (Teacher)", otherwise just
            // "Sara".
            contact->addItem(initialIcon(c.name), position.isEmpty() ? c.name : QStringLiteral("%1 (%2)").arg(c.name, position),
                             c.id.value_or(QString()));
            // The row just added is the last one, so its index is count() - 1. This reselects the
            // chosen contact after a refill if it is among the matches.
            if (edited->contactId == c.id) contact->setCurrentIndex(contact->count() - 1);
        }
    };
    fillContacts(QString());
    connect(contactSearch, &QLineEdit::textChanged, dialog, fillContacts);
    connect(contact, &QComboBox::currentIndexChanged, dialog, [contact, edited](int index) {
        // Row 0 is "All Contacts" and carries no id, and an empty box reports -1, so both mean no
        // contact filter. Other rows give the id stored with them.
        edited->contactId = index <= 0 ? std::nullopt : std::optional<QString>(contact->itemData(index).toString());
    });
    column->addWidget(contactSearch);
    column->addWidget(contact);

    // The student filter appears only with the nursery part switched on. Without it the copy keeps
    // whatever student value it was made with.
    if (controller_->isNurseryEnabled()) {
        addSection(QStringLiteral("Filter by Student"));
        std::vector<std::pair<QString, std::optional<qint64>>> students = {{QStringLiteral("All Students"), std::nullopt}};
        for (const db::Student& s : controller_->students())
            students.push_back({QStringLiteral("%1 %2").arg(s.firstName, s.lastName), s.id});
        // The value type is named because it cannot be deduced from an empty optional. The handler
        // stores the optional as it comes, so "All Students" clears the filter.
        column->addWidget(withIcon(
            choiceBox<qint64>(students, edited->studentId, [edited](auto v) { edited->studentId = v; }, dialog), 0xe80c));
    }
    addSection(QStringLiteral("Filter by Priority"));
    // The label shown and the value stored are separate: "High" is displayed, "high" goes into the
    // filter. Changing a label is harmless, but changing a value alters what the filter compares.
    column->addWidget(withIcon(choiceBox<QString>({{QStringLiteral("All Priorities"), std::nullopt},
                                          {QStringLiteral("Low"), QStringLiteral("low")},
                                          {QStringLiteral("Medium"), QStringLiteral("medium")},
                                          {QStringLiteral("High"), QStringLiteral("high")}},
                                         edited->priority, [edited](auto v) { edited->priority = v; }, dialog),
                               0xe645));
    addSection(QStringLiteral("Filter by Category"));
    column->addWidget(withIcon(choiceBox<QString>({{QStringLiteral("All Categories"), std::nullopt},
                                          {QStringLiteral("Work"), QStringLiteral("work")},
                                          {QStringLiteral("Personal"), QStringLiteral("personal")},
                                          {QStringLiteral("Urgent"), QStringLiteral("urgent")},
                                          {QStringLiteral("Meeting"), QStringLiteral("meeting")}},
                                         edited->category, [edited](auto v) { edited->category = v; }, dialog),
                               0xe574));
    addSection(t("Filter by Status", "تصفية حسب الحالة"));
    // Three states in an optional bool: empty for all tasks, false for the incomplete ones, true
    // for the completed ones. An empty value must therefore not be read as false.
    column->addWidget(withIcon(choiceBox<bool>({{t("All Tasks", "جميع المهام"), std::nullopt},
                                       {t("Incomplete Only", "غير المكتملة فقط"), false},
                                       {t("Completed Only", "المكتملة فقط"), true}},
                                      edited->completed, [edited](auto v) { edited->completed = v; }, dialog),
                               0xe86c));

    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(t("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    QPushButton* apply = buttons->addButton(t("Apply", "تطبيق"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("applyFilters"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The only place where the edited copy reaches the controller. It is passed on before
    // accept(), while the dialog is still open.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, edited] {
        controller_->applyFilters(*edited);
        dialog->accept();
    });
    column->addWidget(buttons);
    // open() shows the dialog as modal and returns immediately, so the caller gets the pointer
    // while the user is still choosing.
    dialog->open();
    return dialog;
}

}  // namespace orvo
