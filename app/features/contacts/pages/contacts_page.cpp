/*
 * Shows contacts and groups under two tabs that share one header, with a side panel beside the
 * contact list. contacts_ feeds model_, which narrows it by type and search text; the list, the
 * count and the arrow keys all work from that narrowed result. Card taps, arrow keys and search
 * matches meet in showContactDetails, which keeps selected_, the model's marked id and the panel
 * in step. After a change to the list, search, filter or tab, refreshHeader brings the header and
 * the empty state up to date. Data is loaded through the callbacks in options_, several of which
 * may be unset.
 */
#include "app/features/contacts/pages/contacts_page.h"

#include "app/data/app_database.h"
#include "app/features/contacts/pages/contact_list_filter.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/card_tab_strip.h"
#include "app/widgets/material_icons.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kSearchIcon = 0xe8b6;
constexpr char16_t kTuneIcon = 0xe429;
constexpr char16_t kPersonOutlineIcon = 0xe7ff;
constexpr char16_t kAddIcon = 0xe145;

// Replaces the colour's alpha instead of multiplying it. The colour comes in by value, so the
// caller's own is untouched.
QColor fadedTone(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Style sheet form of a see-through colour, with alpha written on the 0 to 255 scale: 0.12 comes
// out as 31.
QString withAlphaName(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Milliseconds since the first call, from one timer shared by the whole process, so only
// differences between readings mean anything. Setting the system clock does not disturb it. The
// first reading is about 0, which makes 0 a real time; the page marks "no time yet" with a
// negative number instead.
qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

}  // namespace

// The order of building matters: the header and both tabs have to exist before the tab signal is
// connected and before refreshHeader runs, because those read tabs_, groups_, model_ and the
// header's widgets without checking most of them.
ContactsPage::ContactsPage(ContactsPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("contactsPage"));
    // A caller may supply its own clock. It has to count in milliseconds, as its readings are
    // compared with kDoubleTapMs and divided by 1000 for the refresh throttle.
    if (!options_.clock) options_.clock = &steadyMs;
    // The list is moved out, so from here on contacts_ holds it and options_.contacts should not
    // be read.
    contacts_ = std::move(options_.contacts);
    model_ = new ContactListModel(this);
    model_->setSource(contacts_);

    views_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(views_);
    // The header adapts to narrow panes; the page never forces a width.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    tabsPage_ = new QWidget(views_);
    auto* v = new QVBoxLayout(tabsPage_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* strip = new CardTabStrip(tabsPage_);
    strip->setObjectName(QStringLiteral("contactsTabs"));
    // The order of the tabs is fixed by use elsewhere: index 0 is tested as contacts and index 1
    // as groups, and tabsStack_ gets its pages in the same order.
    strip->addCardTab(contactText("Contacts", "جهات الاتصال"), 0xe7ff, AppTheme::current().scheme.primary);  // person outline
    strip->addCardTab(contactText("Groups", "المجموعات"), 0xe7ef, QColor(0x8B, 0x5C, 0xF6));              // group
    tabs_ = strip;
    v->addWidget(tabs_);
    v->addWidget(buildHeader());
    tabsStack_ = new QStackedWidget(tabsPage_);
    tabsStack_->addWidget(buildContactsTab());
    // A copy, so options_.groups stays as the caller gave it. The database and the two callbacks
    // set below replace whatever the caller put in those fields.
    GroupsTabOptions groupOptions = options_.groups;
    groupOptions.db = options_.db;
    groupOptions.showContact = [this](const Contact& contact) {
        // The panel lives in the contacts tab, so that tab comes forward first. The switch also
        // closes an open search, and the details are shown after that has settled.
        showTab(0);
        showContactDetails(contact);
    };
    groupOptions.onContactUpdated = [this](const Contact&) {
        if (options_.onRefresh) options_.onRefresh();
    };
    groups_ = new GroupsTab(std::move(groupOptions), tabsStack_);
    groups_->setObjectName(QStringLiteral("groupsTab"));
    tabsStack_->addWidget(groups_);
    // On the Groups tab the header's count is read from groups_, so a change there has to refresh
    // the header.
    connect(groups_, &GroupsTab::changed, this, [this] {
        if (header_) refreshHeader();
    });
    v->addWidget(tabsStack_, 1);
    views_->addWidget(tabsPage_);
    // Connected after both pages exist: QTabBar makes the first tab added current and signals it,
    // which would have reached this handler before there was a stack to switch. Closing the search
    // on a switch keeps a text typed for one tab from being applied to the other.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        tabsStack_->setCurrentIndex(index);
        openSearch(false);
        refreshHeader();
    });

    // The list is the Tab stop its arrows move through; the page takes them after a click elsewhere on it.
    setFocusPolicy(Qt::ClickFocus);
    // The page filters its own events as well as the list's, so one eventFilter handles the keys
    // wherever of the two the focus is.
    installEventFilter(this);
    list_->installEventFilter(this);
    // The first contact opens without asking for focus; the timer below sets it once the event
    // loop runs.
    if (!contacts_.empty()) showContactDetails(contacts_.front(), false);
    reloadStudentIds();
    refreshHeader();
    // The refresh after the first frame counts as the last one for the throttle.
    lastRefreshMs_ = options_.clock();
    // With the page as context, the call is dropped if the page is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, [this] {
        if (options_.onRefresh) options_.onRefresh();
        setFocus();
    });
}

void ContactsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LocaleChange:
    case QEvent::LayoutDirectionChange:
        refreshOnSettingsChange();
        break;
    default:
        break;
    }
}

// A theme or locale change may come in bursts (every widget of the window);
// the list is reloaded when two whole seconds passed since the last time.
void ContactsPage::refreshOnSettingsChange()
{
    const qint64 now = options_.clock();
    // The division cuts off fractions: with a limit of 2, a gap of 1999 ms counts as 1 and is
    // skipped, while 2000 ms counts as 2 and goes through. A negative lastRefreshMs_ means no
    // refresh yet and never holds one back.
    if (lastRefreshMs_ >= 0 && (now - lastRefreshMs_) / 1000 < kSettingsRefreshSeconds) return;
    // Stamped before the reload has run, so the remaining events of the same burst are already
    // turned away.
    lastRefreshMs_ = now;
    QTimer::singleShot(0, this, [this] {
        // Visibility is tested when the timer fires, not when the change came in.
        if (!isVisible()) return;
        if (options_.onRefresh) options_.onRefresh();
        reloadStudentIds();
    });
}

ContactsPage::~ContactsPage()
{
    if (filterPopup_) filterPopup_->deleteLater();
}

// Makes the header's widgets and connections only. The title, count, button icons and the add
// button's text come from refreshHeader and layoutHeader, which also decide what is visible.
QWidget* ContactsPage::buildHeader()
{
    header_ = new QWidget(tabsPage_);
    header_->setObjectName(QStringLiteral("contactsHeader"));
    header_->setMinimumHeight(56);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 8, 16, 8);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("contactsTitle"));
    count_ = new QLabel(header_);
    count_->setObjectName(QStringLiteral("contactsCount"));
    count_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 8px; }")
                              .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    search_ = new QLineEdit(header_);
    search_->setObjectName(QStringLiteral("contactSearch"));
    search_->setClearButtonEnabled(true);
    // A field no taller than the header's buttons: the program's 56 px field
    // made the header, and the list under it, jump by 16 px when it opened.
    search_->setStyleSheet(QStringLiteral("QLineEdit#contactSearch { padding: 6px 8px; }"
                                          " QLineEdit#contactSearch:focus { padding: 5px 7px; }"));
    search_->addAction(MaterialIcons::icon(kSearchIcon, palette().color(QPalette::PlaceholderText), 18),
                       QLineEdit::LeadingPosition);
    // Hidden until openSearch shows it.
    search_->hide();
    search_->installEventFilter(this);
    searchButton_ = new QToolButton(header_);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    filterButton_ = new QToolButton(header_);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setToolTip(contactText("Filter", "تصفية"));
    deletedChip_ = new QPushButton(contactText("DELETED", "محذوف") + QStringLiteral("  \u2715"), header_);
    deletedChip_->setObjectName(QStringLiteral("deletedChip"));
    // A pill tinted in the error colour, its text deepened until it reads on the tint.
    const QColor error = AppTheme::current().scheme.error;
    const QColor chipTint = fadedTone(error, 0.12);
    // The tint is see-through, so it is laid over the window colour first; the text is then judged
    // against the colour really seen behind it.
    const QColor chipText = readableTone(error, toneOver(chipTint, palette().color(QPalette::Window)));
    // Its height is fixed: a radius past half the height drew square corners.
    deletedChip_->setFixedHeight(24);
    deletedChip_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                               "border-radius: 11px; padding: 0px 10px; }")
                                    .arg(chipText.name(), chipTint.name(QColor::HexArgb), error.name()));
    add_ = new QPushButton(header_);
    add_->setObjectName(QStringLiteral("addButton"));
    const auto& s = AppTheme::current().scheme;
    add_->setIcon(MaterialIcons::icon(kAddIcon, s.onPrimary, 18));
    // A gradient of the theme's own colour: the faded stops left its label unreadable.
    const QColor a = s.primary, b = s.primary.darker(115);
    // darker(115) divides the colour's brightness by 1.15, so a value of 230 ends at 200.
    add_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; border-radius: 18px; padding: 8px 16px; "
                                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                            .arg(s.onPrimary.name(), a.name(QColor::HexArgb), b.name(QColor::HexArgb)));
    row->addWidget(title_);
    row->addWidget(count_);
    row->addStretch();
    row->addWidget(search_);
    row->addWidget(searchButton_);
    row->addWidget(filterButton_);
    row->addWidget(deletedChip_);
    row->addWidget(add_);
    connect(search_, &QLineEdit::textChanged, this, &ContactsPage::setSearchText);
    connect(searchButton_, &QToolButton::clicked, this, [this] { openSearch(!searchOpen_); });
    connect(filterButton_, &QToolButton::clicked, this, &ContactsPage::showFilterPopup);
    connect(deletedChip_, &QPushButton::clicked, this, [this] { chooseFilter(QStringLiteral("all")); });
    connect(add_, &QPushButton::clicked, this, &ContactsPage::addContact);
    return header_;
}

// Made without a parent; adding it to tabsStack_ in the constructor gives it one. This also
// creates list_, delegate_, panel_ and the empty state, which later calls use without a check.
QWidget* ContactsPage::buildContactsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("contactsTab"));
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 0, 0, 0);
    listArea_ = new QStackedWidget(tab);
    list_ = new QListView(listArea_);
    list_->setObjectName(QStringLiteral("contactList"));
    list_->setModel(model_);
    delegate_ = new ContactCardDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(false);
    // Cards as wide as the list: laid out again when it narrows (a half pane,
    // the panel opening, a smaller window), or they kept their first width and
    // their buttons went past the edge behind a sideways scroll bar.
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view keeps no selection of its own. Which contact is marked is told to the model through
    // setSelectedId, so arrow keys and search can move the mark without the view.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setFocusPolicy(Qt::TabFocus);
    list_->setAccessibleName(contactText("Contacts", "جهات الاتصال"));
    empty_ = buildEmptyState(listArea_);
    listArea_->addWidget(list_);
    listArea_->addWidget(empty_);
    panel_ = new ContactSidePanel(options_.figures, options_.db, tab);
    panel_->hide();
    // The list gets two parts of the width and the panel one: 900 px would split into 600 and 300,
    // minimum widths permitting. With the panel hidden the list takes the whole row.
    row->addWidget(listArea_, 2);
    row->addWidget(panel_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A press on a card's button acts only as that button.
        if (delegate_->takeActionRelease()) return;
        // contactAt may give null for a row, and such a click is ignored.
        if (const Contact* c = model_->contactAt(index.row())) handleCardTap(*c);
    });
    connect(delegate_, &ContactCardDelegate::actionPressed, this, &ContactsPage::onCardAction);
    connect(panel_, &ContactSidePanel::closeRequested, this, &ContactsPage::closeContactDetails);
    connect(panel_, &ContactSidePanel::fullViewRequested, this, [this] {
        // selected_ is empty once the details are closed, so it is tested before use.
        if (selected_) openFullDetails(*selected_);
    });
    connect(panel_, &ContactSidePanel::notesViewRequested, this, [this] {
        if (selected_) openFullDetails(*selected_, 2);  // the Notes tab
    });
    connect(panel_, &ContactSidePanel::chatRequested, this, &ContactsPage::startChatWithContact);
    connect(panel_, &ContactSidePanel::chatClosed, this, [this] {
        // Raised here and in showContactDetails, so a number remembered from before the chat
        // closed or the contact changed no longer matches.
        ++chatGeneration_;
        panel_->setView(ContactSidePanel::View::details);
    });
    return tab;
}

// The title stays blank here, since its wording depends on the search text; refreshHeader fills it
// in and shows or hides the hint.
QWidget* ContactsPage::buildEmptyState(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("contactsEmpty"));
    auto* v = new QVBoxLayout(box);
    v->addStretch();
    const QColor onSurface = AppTheme::current().scheme.onSurface;
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("contactsEmptyIcon"));
    QColor iconTone = onSurface;
    iconTone.setAlphaF(0.4f);
    // Drawn at the screen's pixel ratio, so the large icon stays sharp on dense displays.
    icon->setPixmap(MaterialIcons::pixmap(kPersonOutlineIcon, iconTone, 64, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    emptyTitle_ = new QLabel(box);
    emptyTitle_->setObjectName(QStringLiteral("contactsEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    emptyTitle_->setFont(AppFonts::grown(emptyTitle_->font(), 2));
    emptyHint_ = new QLabel(contactText("Add your first contact to get started", "أضف جهة الاتصال الأولى للبدء"), box);
    emptyHint_->setObjectName(QStringLiteral("contactsEmptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    // Dimmer than the title, yet readable on the page.
    const QColor ground = palette().color(QPalette::Window);
    emptyHint_->setStyleSheet(
        QStringLiteral("color: %1;").arg(readableTone(toneOver(fadedTone(onSurface, 0.6), ground), ground).name()));
    v->addWidget(icon);
    v->addSpacing(12);
    v->addWidget(emptyTitle_);
    v->addWidget(emptyHint_);
    v->addStretch();
    return box;
}

void ContactsPage::setContacts(std::vector<Contact> contacts)
{
    // The selected contact stays open through a new list, unless the list
    // lost it: deleted here or elsewhere, it no longer belongs in the panel.
    const auto holds = [](const std::vector<Contact>& list, const std::optional<QString>& id) {
        return std::any_of(list.begin(), list.end(), [&id](const Contact& c) { return c.id == id; });
    };
    // Worked out before contacts_ is replaced, since it needs both lists. With 1, 2, 3 before and
    // 1, 3 now, an open contact 2 counts as lost. A contact that was not in the old list either,
    // such as one picked among the deleted, stays open.
    const bool lost = selected_ && selected_->id && holds(contacts_, selected_->id) && !holds(contacts, selected_->id);
    contacts_ = std::move(contacts);
    if (lost) closeContactDetails();
    // Under the deleted filter the model is showing deleted_, so the new list waits in contacts_
    // until chooseFilter hands it over.
    if (model_->typeFilter() != QLatin1String(ContactListFilter::kDeleted)) model_->setSource(contacts_);
    refreshHeader();
}

// Derives the header and the empty state from the present tab, search and filter, holding nothing
// back for later, so it can be called again at any time after construction.
void ContactsPage::refreshHeader()
{
    const bool contactsTab = tabs_->currentIndex() == 0;
    // Counts what passes the search and filter, not all contacts: 3 matches out of 40 show as 3.
    count_->setText(QString::number(contactsTab ? model_->filtered().size() : groups_->groups().size()));
    const QColor iconTone = palette().color(QPalette::ButtonText);
    searchButton_->setIcon(MaterialIcons::icon(searchOpen_ ? MaterialIcons::close : kSearchIcon, iconTone, 20));
    searchButton_->setToolTip(searchOpen_ ? contactText("Close Search", "إغلاق البحث") : contactText("Search", "بحث"));
    filterButton_->setVisible(contactsTab);
    filterButton_->setIcon(MaterialIcons::icon(
        kTuneIcon, filterButtonTinted() ? AppTheme::current().scheme.primary : iconTone, 20));
    deletedChip_->setVisible(model_->typeFilter() == QLatin1String(ContactListFilter::kDeleted));
    const QString addLabel = contactsTab ? contactText("Add Contact", "إضافة جهة اتصال") : contactText("Add Group", "إضافة مجموعة");
    add_->setToolTip(addLabel);
    // The full label is kept as a property because layoutHeader blanks the button's text in a
    // narrow pane and needs it again when the pane widens.
    add_->setProperty("label", addLabel);
    // The empty state.
    if (model_->filtered().empty()) {
        const QString q = model_->search();
        emptyTitle_->setText(q.isEmpty() ? contactText("No contacts found", "لم يتم العثور على جهات اتصال")
                                         : contactText("No contacts found matching ", "لم يتم العثور على جهات اتصال مطابقة لـ ") +
                                               QLatin1Char('"') + q + QLatin1Char('"'));
        // The advice to add a first contact does not suit a search that found nothing.
        emptyHint_->setVisible(q.isEmpty());
        listArea_->setCurrentWidget(empty_);
    } else {
        listArea_->setCurrentWidget(list_);
    }
    // Comes last, as it turns the label property set above into the button's text.
    layoutHeader();
}

void ContactsPage::layoutHeader()
{
    // The header spans the page.
    const int width = this->width();
    // The bound itself is not compact: a width of exactly kCompactBelow still gets the full
    // header.
    const bool compact = width < kCompactBelow;
    title_->setText(width >= kLongTitleFrom ? contactText("Contacts & Groups", "جهات الاتصال والمجموعات")
                                            : contactText("Contacts", "جهات الاتصال"));
    QFont f = title_->font();
    f.setPointSize(compact ? 12 : 15);
    f.setWeight(QFont::Bold);
    title_->setFont(f);
    // Never narrower than its text: a theme switch that also reloaded the
    // list (two seconds after the last) left the bold title at an older,
    // narrower width, cut until the window was resized.
    title_->setMinimumWidth(QFontMetrics(f).horizontalAdvance(title_->text()));
    count_->setVisible(!compact);
    // A fixed width keeps the field from competing with the stretch in the row.
    search_->setFixedWidth(compact ? 150 : 250);
    // One field serves the search of whichever tab is shown.
    const bool groupsTab = tabs_->currentIndex() == 1;
    search_->setPlaceholderText(compact     ? contactText("Search", "بحث")
                                : groupsTab ? contactText("Search groups", "بحث في المجموعات")
                                            : contactText("Search contacts...", "البحث في جهات الاتصال..."));
    const QString label = add_->property("label").toString();
    add_->setText(compact ? QString() : label);
}

void ContactsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

// Opening just shows the field and focuses it; closing also drops the search text from both tabs.
void ContactsPage::openSearch(bool open)
{
    searchOpen_ = open;
    search_->setVisible(open);
    if (open) {
        search_->setFocus();
    } else {
        // Without the block, clearing the field would run setSearchText with an empty text, and on
        // the contacts tab that opens the first contact in the panel. The searches are therefore
        // emptied by hand below, and only where there is one to empty.
        const QSignalBlocker block(search_);
        search_->clear();
        if (!model_->search().isEmpty()) model_->setSearch(QString());
        if (groups_ && !groups_->searchText().isEmpty()) groups_->setSearchText(QString());
        search_->clearFocus();
    }
    refreshHeader();
}

// Reached both by typing and by direct calls. On the Groups tab the text goes to groups_ and the
// contact shown in the panel is left alone.
void ContactsPage::setSearchText(const QString& text)
{
    // After typing, the field already holds the text and this is skipped. For a direct call the
    // field is brought into line with its signal blocked, or it would call back into this method.
    if (search_->text() != text) {
        const QSignalBlocker block(search_);
        search_->setText(text);
    }
    if (tabs_->currentIndex() == 1) {
        groups_->setSearchText(text);
        return;
    }
    model_->setSearch(text);
    const auto& filtered = model_->filtered();
    // Typing on while the first match stays the contact shown keeps its
    // details and figures instead of reading them again on every key.
    const bool alreadyShown = !filtered.empty() && selected_ && filtered.front()->id == selected_->id &&
                              panel_->isVisible() && panel_->view() == ContactSidePanel::View::details;
    // The panel follows the search: no match closes it, otherwise the first match opens. Passing
    // false leaves the focus in the field, so typing can go on.
    if (filtered.empty())
        closeContactDetails();
    else if (!alreadyShown)
        showContactDetails(*filtered.front(), false);
    refreshHeader();
}

// Switches the model's filter and its source together, since deleted contacts live in a list of
// their own. setContacts relies on this pairing when it looks at the filter to decide whether to
// touch the model.
void ContactsPage::chooseFilter(const QString& filter)
{
    const bool deleted = filter == QLatin1String(ContactListFilter::kDeleted);
    if (deleted && options_.loadDeletedContacts) {
        try {
            // Read afresh at each choice of the deleted filter. The assignment happens only once
            // the load has returned, so a load that throws leaves deleted_ as it was.
            deleted_ = options_.loadDeletedContacts();
        } catch (const std::exception&) {
            // The previous deleted contacts stay.
        }
    }
    model_->setTypeFilter(filter);
    model_->setSource(deleted ? deleted_ : contacts_);
    // This may run from a click on one of the popup's own buttons. That is fine with
    // WA_DeleteOnClose, as close() deletes the widget later, after the click has been dealt with.
    if (filterPopup_) filterPopup_->close();
    refreshHeader();
}

// Built anew at each opening, so the check mark, language and colours match the present state.
void ContactsPage::showFilterPopup()
{
    if (filterPopup_) filterPopup_->close();
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("filterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFixedWidth(200);
    const auto& scheme = AppTheme::current().scheme;
    // A raised, rounded panel with a faint outline. Its rows start on the
    // reading side: a style sheet's "left" is the start, mirrored right to left.
    popup->setStyleSheet(QStringLiteral("QFrame#filterPopup { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(scheme.surface.name(), withAlphaName(scheme.onSurface, 0.12)));
    const QString align = QStringLiteral("left");
    auto* v = new QVBoxLayout(popup);
    // The first of each pair is the filter value handed to chooseFilter and compared with the
    // model's; the second is just the label.
    const std::pair<const char*, QString> options[] = {
        {"all", contactText("All", "الكل")},
        {"individual", contactText("Individual", "فرد")},
        {"business", contactText("Business", "شركة")},
        {"student", contactText("Student", "طالب")},
        {"deleted", contactText("DELETED", "محذوف")},
    };
    for (const auto& [value, label] : options) {
        const bool current = model_->typeFilter() == QLatin1String(value);
        // The spaces stand in for the check mark, to keep the labels roughly in line.
        auto* b = new QPushButton((current ? QStringLiteral("\u2713  ") : QStringLiteral("     ")) + label, popup);
        b->setObjectName(QStringLiteral("filter_") + QLatin1String(value));
        b->setFlat(true);
        b->setStyleSheet(current ? QStringLiteral("text-align: %1; font-weight: 600; color: %2;")
                                       .arg(align, scheme.primary.name())
                                 : QStringLiteral("text-align: %1; font-weight: normal; color: %2;")
                                       .arg(align, scheme.onSurface.name()));
        // The value is copied into the handler, which runs long after this loop has ended.
        connect(b, &QPushButton::clicked, this, [this, filter = QString::fromLatin1(value)] { chooseFilter(filter); });
        v->addWidget(b);
    }
    const QRect button(filterButton_->mapTo(this, QPoint(0, 0)), filterButton_->size());
    // The popup lines up with the button's left edge in right-to-left layouts and with its right
    // edge otherwise. QRect::right() is the last pixel inside, hence the + 1: a button from 500,
    // 30 px wide, has right() 529, so the 200 px popup starts at 330 and ends at 529 too.
    const int x = layoutDirection() == Qt::RightToLeft ? button.left() : button.right() + 1 - 200;
    // bottom() + 1 is the first pixel under the button, and 4 more leave a gap. The point is
    // mapped to the screen because a popup is a window of its own.
    popup->setGeometry(QRect(mapToGlobal(QPoint(x, button.bottom() + 1 + 4)), QSize(200, popup->sizeHint().height())));
    filterPopup_ = popup;
    popup->show();
}

// The contact is copied into selected_, so the choice outlives a change of the list. requestFocus
// puts the focus on the page, where the arrow keys are picked up; callers that must leave the
// focus where it is pass false.
void ContactsPage::showContactDetails(const Contact& contact, bool requestFocus)
{
    ++chatGeneration_;
    selected_ = contact;
    model_->setSelectedId(contact.id);
    panel_->show();
    panel_->showContact(contact);
    if (requestFocus) setFocus();
}

void ContactsPage::closeContactDetails()
{
    selected_.reset();
    model_->setSelectedId(std::nullopt);
    panel_->hide();
}

// The first tap shows the panel at once, without waiting to see whether a second follows; a second
// tap on the same contact in under kDoubleTapMs opens the full details.
void ContactsPage::handleCardTap(const Contact& contact)
{
    const qint64 now = options_.clock();
    // The id is tested first because two contacts without one would compare as equal.
    if (contact.id && lastTapId_ == contact.id && lastTapMs_ >= 0 && now - lastTapMs_ < kDoubleTapMs) {
        // Forgetting the tap makes a third quick one count as a first, so three taps open the full
        // details once.
        lastTapId_.reset();
        lastTapMs_ = -1;
        openFullDetails(contact);
        return;
    }
    lastTapMs_ = now;
    lastTapId_ = contact.id;
    showContactDetails(contact, true);
}

// Moves through the filtered list in its shown order. With five matches and nothing selected among
// them, a step of 1 opens the first and -1 the last.
void ContactsPage::navigate(int step)
{
    const auto& list = model_->filtered();
    if (list.empty()) return;
    int at = -1;
    if (selected_ && selected_->id)
        for (int i = 0; i < int(list.size()); ++i)
            if (list[std::size_t(i)]->id == selected_->id) at = i;
    int next;
    if (at < 0)
        next = step > 0 ? 0 : int(list.size()) - 1;
    else
        next = at + step;
    // There is no wrapping round: from index 4 of five, one step down gives 5 and nothing happens.
    if (next < 0 || next >= int(list.size())) return;
    showContactDetails(*list[std::size_t(next)], true);
}

bool ContactsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == this || watched == list_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrows change the contact only on the contacts tab, with the search field unfocused, no
        // full details open and something to move through. They are consumed even at the ends of
        // the list, so the list view does not act on them as well.
        if (tabs_->currentIndex() == 0 && !search_->hasFocus() && !fullDetails_ && !model_->filtered().empty() &&
            (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            navigate(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // Keys not taken as arrows are offered to keyOnSelection, and go on to normal handling if
        // it declines.
        if (keyOnSelection(*key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// True for any type filter except all, the deleted one included; the search text does not count.
bool ContactsPage::filterButtonTinted() const
{
    return model_->typeFilter() != QLatin1String(ContactListFilter::kAll);
}

// Goes through the tab bar so that its signal switches the stack and closes the search. Asking for
// the tab already shown sends no signal and changes nothing.
void ContactsPage::showTab(int index)
{
    tabs_->setCurrentIndex(index);
}

// The loader is optional; without it the model keeps the ids it has.
void ContactsPage::reloadStudentIds()
{
    if (!options_.loadStudentIds) return;
    model_->setStudentIds(options_.loadStudentIds());
}

}  // namespace orvo

#include "moc_contacts_page.cpp"
