/*
 * Runs the settings hub: a header with search and save, a category list, a stack of pages and a
 * view of search results. Pages are made when first selected and kept in pages_, while selected_,
 * searching_ and modified_ decide what is shown. Changes to these end in refresh(), which sets the
 * visible view, the save button and the category cards from them. A tapped category or a result in
 * another category first passes confirmCategoryChange(), which may ask about edits, and only then
 * moves selected_. Callbacks that can run later hold a QPointer to the hub and check it before
 * touching it.
 */
#include "app/features/settings/pages/settings_main_page.h"

#include "app/core/switch_ids.h"

#include "app/features/core/feature_manager.h"
#include "app/features/settings/pages/settings_hub_cards.h"
#include "app/features/settings/pages/settings_search_items.h"
#include "app/features/settings/pages/settings_unsaved_dialog.h"
#include "app/features/settings/widgets/section_flash_overlay.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_timeline.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"
#include "app/widgets/text_look.h"
#include "app/widgets/language_change.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A local static is built on first use, so a factory can be registered from any start-up code
// without depending on the order of initialisation. An empty slot means that no page is
// registered.
std::array<SettingsPageFactory, 7>& registeredPages()
{
    static std::array<SettingsPageFactory, 7> pages;
    return pages;
}

}  // namespace

// The interface is no QObject, so the cast goes across from QWidget by run-time type. Null gives
// null, which lets callers pass a page that has not been made yet.
SettingsCategoryPage* SettingsCategoryPage::of(QWidget* page)
{
    return dynamic_cast<SettingsCategoryPage*>(page);
}

Qt::LayoutDirection SettingsCategoryPage::readingDirection(const LocaleService& locale)
{
    // A language other than English counts as right to left here. Arabic with forceLtr() on still
    // gives left to right.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    return english || locale.forceLtr() ? Qt::LeftToRight : Qt::RightToLeft;
}

// An index out of range is ignored, and a second registration replaces the first. A hub copies the
// factories when it is constructed, so a change here reaches only hubs made afterwards.
void SettingsMainPage::registerCategoryPage(int index, SettingsPageFactory factory)
{
    if (index >= 0 && index < SettingsSearchItems::kCategoryCount) registeredPages()[index] = std::move(factory);
}

void SettingsMainPage::unregisterCategoryPage(int index)
{
    registerCategoryPage(index, {});
}

// notifier_ is made from options_.timeline, so options_ has to be declared before it in the class.
// The build steps below depend on their order as well: retranslate() writes to widgets from both
// the header and the body, and refresh() needs a selected page in place.
SettingsMainPage::SettingsMainPage(SettingsServices services, SettingsMainPageOptions options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)),
      notifier_(new SettingsHighlightNotifier(options_.timeline, this))
{
    setObjectName(QStringLiteral("settingsMainPage"));
    // Its category pages are made again here on a language change, edited ones kept.
    setFollowsLanguage(this);
    // A page given in the options wins over the registered one; only empty slots are filled.
    for (int i = 0; i < SettingsSearchItems::kCategoryCount; ++i)
        if (!options_.pages[i]) options_.pages[i] = registeredPages()[i];
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    buildBody(column);
    retranslate();
    showSelectedPage(false);
    refresh();
}

SettingsMainPage::~SettingsMainPage() = default;

QString SettingsMainPage::text(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

void SettingsMainPage::buildHeader(QVBoxLayout* column)
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("settingsHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 16);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("settingsTitle"));
    TextLook::apply(title_, 22, QFont::Bold, theme.scheme.onSurface);
    row->addWidget(title_);
    row->addStretch(1);
    searchField_ = new QLineEdit(header);
    searchField_->setObjectName(QStringLiteral("settingsSearchField"));
    searchField_->setFixedWidth(350);
    searchField_->addAction(MaterialIcons::icon(SettingsIcons::search, theme.colors.textSecondary, 20), QLineEdit::LeadingPosition);
    auto* clear = searchField_->addAction(MaterialIcons::icon(MaterialIcons::close, theme.colors.textSecondary, 18),
                                          QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, &SettingsMainPage::clearSearch);
    // The clear button reads searching_, which onSearchChanged() has just updated, so the order
    // matters. Text of spaces only is no search and leaves the button hidden.
    connect(searchField_, &QLineEdit::textChanged, this, [this, clear] {
        onSearchChanged();
        clear->setVisible(searching_);
    });
    // Lets eventFilter() see the Down key before the field does.
    searchField_->installEventFilter(this);
    row->addWidget(searchField_);
    row->addStretch(1);
    saveButton_ = new QPushButton(header);
    saveButton_->setObjectName(QStringLiteral("saveChangesButton"));
    saveButton_->setFixedWidth(140);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveSettings(); });
    row->addWidget(saveButton_);
    // As wide as the save button and visible exactly when the button is not, so the search field
    // keeps its place when the button comes and goes.
    saveSpacer_ = new QWidget(header);
    saveSpacer_->setFixedWidth(140);
    row->addWidget(saveSpacer_);
    column->addWidget(header);
}

void SettingsMainPage::buildBody(QVBoxLayout* column)
{
    const ThemeData& theme = AppTheme::current();
    // refresh() picks the view by number: 0 is the categories with their pages, 1 the search
    // results. They have to be added in that order.
    body_ = new QStackedWidget(this);
    auto* categories = new QWidget(body_);
    auto* split = new QHBoxLayout(categories);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    categoryList_ = new QWidget(categories);
    categoryList_->setObjectName(QStringLiteral("settingsCategoryList"));
    categoryList_->setFixedWidth(160);
    categoryLayout_ = new QVBoxLayout(categoryList_);
    categoryLayout_->setContentsMargins(0, 8, 0, 8);
    categoryLayout_->setSpacing(2);
    split->addWidget(categoryList_);
    auto* line = new QFrame(categories);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background:%1").arg(theme.colors.border.name()));
    split->addWidget(line);
    pageStack_ = new QStackedWidget(categories);
    pageStack_->setObjectName(QStringLiteral("settingsPageStack"));
    split->addWidget(pageStack_, 1);
    body_->addWidget(categories);

    resultsView_ = new QWidget(body_);
    resultsView_->setObjectName(QStringLiteral("settingsResults"));
    auto* results = new QVBoxLayout(resultsView_);
    results->setContentsMargins(24, 16, 24, 16);
    results->setSpacing(12);
    auto* headingRow = new QHBoxLayout;
    auto* searchIcon = new QLabel(resultsView_);
    searchIcon->setPixmap(MaterialIcons::pixmap(SettingsIcons::search, theme.colors.textSecondary, 20, devicePixelRatioF()));
    headingRow->addWidget(searchIcon);
    resultsHeading_ = new QLabel(resultsView_);
    resultsHeading_->setObjectName(QStringLiteral("resultsHeading"));
    // It repeats what was typed: shown as typed, never read as markup.
    resultsHeading_->setTextFormat(Qt::PlainText);
    TextLook::apply(resultsHeading_, 14, QFont::Medium, theme.colors.textSecondary);
    headingRow->addWidget(resultsHeading_, 1);
    results->addLayout(headingRow);
    // Holds the found cards at 0 and the message for no results at 1; rebuildResults() switches by
    // these numbers.
    resultsStack_ = new QStackedWidget(resultsView_);
    const ScrollingColumn found = makeScrollingColumn(resultsStack_);
    resultsLayout_ = found.column;
    resultsLayout_->setContentsMargins(0, 0, 0, 0);
    resultsLayout_->setSpacing(8);
    // This stretch stays the last item: rebuildResults() inserts cards before it and clears the
    // column down to it, and eventFilter() counts on it too.
    resultsLayout_->addStretch(1);
    resultsStack_->addWidget(found.scroll);
    auto* empty = new QWidget(resultsStack_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(MaterialIcons::pixmap(SettingsIcons::searchOff, theme.colors.textSecondary, 64, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    TextLook::apply(emptyTitle_, 18, QFont::DemiBold, theme.scheme.onSurface);
    emptyColumn->addWidget(emptyTitle_);
    emptyHint_ = new QLabel(empty);
    emptyHint_->setAlignment(Qt::AlignCenter);
    TextLook::apply(emptyHint_, 14, QFont::Normal, theme.colors.textSecondary);
    emptyColumn->addWidget(emptyHint_);
    // Twice the stretch of the top, so the message sits above the middle, with a third of the free
    // height over it.
    emptyColumn->addStretch(2);
    resultsStack_->addWidget(empty);
    results->addWidget(resultsStack_, 1);
    body_->addWidget(resultsView_);
    column->addWidget(body_, 1);
}

// Sets english_, which text() and the cards read, then the direction and the hub's own texts. The
// cards keep their old texts until they are made again, so a language change has to go on to
// onSearchChanged().
void SettingsMainPage::retranslate()
{
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    const bool rightToLeft = SettingsCategoryPage::readingDirection(services_.locale) == Qt::RightToLeft;
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The heading is English in both languages: a label aligns by its text's
    // own direction, so it is put on the reading side by hand.
    resultsHeading_->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    title_->setText(text("Settings", "الإعدادات"));
    searchField_->setPlaceholderText(text("Search settings...", "البحث في الإعدادات..."));
    saveButton_->setText(text("Save Changes", "حفظ التغييرات"));
    emptyTitle_->setText(text("No settings found", "لم يتم العثور على إعدادات"));
    emptyHint_->setText(text("Try different keywords", "جرب كلمات مختلفة"));
}

void SettingsMainPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    retranslate();
    // Clean pages are made again in the new language and direction (a
    // reload would read their values but keep their texts); a page with
    // edits keeps them. The keys on the page shown (the language just
    // chosen) go to the same place on the page made anew.
    keepFocusAcross(pageStack_, [this] {
        // A category never opened has no page and is skipped; it is made in the new language when
        // first selected.
        for (int i = 0; i < SettingsSearchItems::kCategoryCount; ++i) {
            SettingsCategoryPage* p = SettingsCategoryPage::of(pages_[i]);
            if (pages_[i] && !(p && p->hasUnsavedChanges())) remakePage(i);
        }
    });
    // Searches again in the new language and, through refresh(), makes the category cards anew
    // with their translated names.
    onSearchChanged();
}

bool SettingsMainPage::restaurantEnabled() const
{
    // A function given in the options decides alone; the feature switch is asked only without one.
    if (options_.restaurantEnabled) return options_.restaurantEnabled();
    return services_.features.isFeatureEnabled(switches::restaurant.name());
}

// Falls back to General while Restaurant is selected but switched off. It leaves selected_ alone;
// showSelectedPage() is what stores the fallback.
int SettingsMainPage::shownCategory() const
{
    return selected_ == SettingsSearchItems::kRestaurant && !restaurantEnabled() ? SettingsSearchItems::kGeneral
                                                                                 : selected_;
}

// Null for an index out of range and for a category whose page has not been made yet.
QWidget* SettingsMainPage::page(int index) const
{
    return index >= 0 && index < SettingsSearchItems::kCategoryCount ? pages_[index].data() : nullptr;
}

bool SettingsMainPage::hasUnsavedChanges() const
{
    // Edits survive a search, so they count while results are shown too.
    const SettingsCategoryPage* p = SettingsCategoryPage::of(pages_[selected_]);
    return p && p->hasUnsavedChanges();
}

// Makes a page and adds it to the stack, but leaves storing it in pages_ to the caller. The
// factory may return a widget without a parent, as the stack takes it over.
QWidget* SettingsMainPage::makePage(int index)
{
    SettingsPageContext context;
    context.highlightNotifier = notifier_;
    // Only categories in this range can report a change; other pages get an empty function and
    // have to test it before calling.
    if (index >= SettingsSearchItems::kCompany && index <= SettingsSearchItems::kRestaurant) {
        QPointer<SettingsMainPage> self = this;
        context.onSettingsChanged = [self, index] {
            if (self) self->onCategoryChanged(index);
        };
    }
    QWidget* made = options_.pages[index] ? options_.pages[index](context) : nullptr;
    // No factory, or a factory that returned null, gives a plain label, so the stack has a widget
    // to show for the category either way.
    if (!made) {
        auto* soon = new QLabel(AppLocalizations::of(this).comingSoon());
        soon->setObjectName(QStringLiteral("comingSoonPage"));
        soon->setAlignment(Qt::AlignCenter);
        TextLook::apply(soon, 18, QFont::Medium, AppTheme::current().colors.textSecondary);
        made = soon;
    }
    // A page that implements the interface is left to use the notifier from its context; for the
    // others the hub attaches the section flash itself.
    if (!SettingsCategoryPage::of(made)) SectionFlashOverlay::attachAll(made, notifier_);
    pageStack_->addWidget(made);
    return made;
}

// A page that implements the interface reads its values again in the same widget; another one is
// replaced by a new widget, so a pointer to it must not be kept across this call. A page never
// made needs nothing.
void SettingsMainPage::reloadPage(int index)
{
    QWidget* old = pages_[index];
    if (!old) return;
    if (SettingsCategoryPage* p = SettingsCategoryPage::of(old)) {
        p->reload();
        return;
    }
    remakePage(index);
}

void SettingsMainPage::remakePage(int index)
{
    QWidget* old = pages_[index];
    if (!old) return;
    // Read before pages_ is overwritten, as is the opened view: both describe the old page and are
    // carried over to the new one.
    const bool wasShown = pageStack_->currentWidget() == old;
    const SettingsCategoryPage* before = SettingsCategoryPage::of(old);
    const int opened = before ? before->openedView() : 0;
    pages_[index] = makePage(index);
    // The inner view is opened before the page is brought to the front, so its plain settings do
    // not appear first.
    if (SettingsCategoryPage* made = SettingsCategoryPage::of(pages_[index]); made && opened) made->openView(opened);
    if (wasShown) pageStack_->setCurrentWidget(pages_[index]);
    // Deleted later, because the call can come from inside the old page, for example while its
    // language choice is still being handled.
    old->deleteLater();
}

void SettingsMainPage::showSelectedPage(bool reloadWhenClean)
{
    // Stores the fallback, so code that reads selected_ afterwards agrees with the page shown.
    if (selected_ != shownCategory()) selected_ = shownCategory();
    const int index = selected_;
    if (!pages_[index]) {
        // A new page has just read its values, so it is not reloaded even when `reloadWhenClean`
        // is set.
        pages_[index] = makePage(index);
    } else if (reloadWhenClean) {
        const SettingsCategoryPage* p = SettingsCategoryPage::of(pages_[index]);
        if (!(p && p->hasUnsavedChanges())) reloadPage(index);
    }
    pageStack_->setCurrentWidget(pages_[index]);
}

void SettingsMainPage::refresh()
{
    // Catches Restaurant being switched off while it is selected: the hub moves to General before
    // the header and the list are drawn from selected_.
    if (selected_ != shownCategory()) showSelectedPage(true);
    body_->setCurrentIndex(searching_ ? 1 : 0);
    // The button is hidden during a search even when the page has edits; they are kept, and the
    // button returns with the categories.
    const bool dirty = !searching_ && hasUnsavedChanges();
    saveButton_->setVisible(dirty);
    saveSpacer_->setVisible(!dirty);
    if (dirty) {
        const QColor color = SettingsSearchItems::categories().at(selected_).color;
        saveButton_->setIcon(MaterialIcons::icon(SettingsIcons::save, Qt::white, 18));
        saveButton_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:600;"
                                                  "padding:8px 12px;border-radius:8px;border:none}")
                                       .arg(color.name()));
    }
    // The cards fix their selected and modified look when made, so they are made anew on each
    // refresh.
    rebuildCategoryList();
}

void SettingsMainPage::rebuildCategoryList()
{
    // Later, not now: the tapped card may be the one asking for this.
    clearColumnLater(categoryLayout_);
    // `index` is the number of the category and not its row, so a category left out of the list
    // does not shift the ones after it.
    for (int index : SettingsSearchItems::visibleCategories(restaurantEnabled())) {
        QPointer<SettingsMainPage> self = this;
        auto* card = new SettingsCategoryCard(index, english_, index == selected_, modified_.contains(index),
                                              [self, index] {
                                                  if (self) self->onCategorySelected(index);
                                              },
                                              categoryList_);
        // A stop from the start (Enter and Space press it), so its Tab place is kept below.
        AccessibleNames::refresh(card);
        categoryLayout_->addWidget(card);
    }
    categoryLayout_->addStretch(1);
    // Made anew after the options beside them: the sections come first, as they read.
    keepTabPlace(categoryList_);
}

// Runs for each change of the text and after a language change. Typing a word turns searching_ on
// and shows results; emptying the field ends the search and reloads the selected page if it is
// clean. With no search before or after, only the refresh remains.
void SettingsMainPage::onSearchChanged()
{
    const bool wasSearching = searching_;
    searching_ = !searchField_->text().trimmed().isEmpty();
    results_ = SettingsSearchItems::search(searchField_->text(), english_, restaurantEnabled());
    if (searching_) rebuildResults();
    else if (wasSearching) showSelectedPage(true);
    refresh();
}

void SettingsMainPage::rebuildResults()
{
    resultsHeading_->setText(SettingsSearchItems::resultsHeading(static_cast<int>(results_.size()), searchField_->text()));
    // Stops at one item to keep the closing stretch.
    while (resultsLayout_->count() > 1) {
        QLayoutItem* item = resultsLayout_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Out of the layout the card is still a child and would stay painted until the event
            // loop deletes it, so it is hidden at once. Deleting the layout item below does not
            // delete the widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int position = 0;
    for (const SearchableSettingItem* item : results_) {
        QPointer<SettingsMainPage> self = this;
        // The card and its function both hold on to *item, so the found items have to stay alive
        // beyond results_, which only lists pointers to them. The card has no parent yet;
        // inserting it gives it one, along with the reading direction.
        auto* card = new SettingsResultCard(*item, english_, [self, item] {
            if (self) self->navigateToSetting(*item);
        });
        resultsLayout_->insertWidget(position++, card);
    }
    // Made after the rest of the window: Tab reaches them right after the search field.
    keepTabPlace(resultsView_);
    resultsStack_->setCurrentIndex(results_.isEmpty() ? 1 : 0);
}

bool SettingsMainPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField_ && event->type() == QEvent::KeyPress && searching_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Down in the search field goes to the first result, the way back being Up on that card. A
        // count above 1 means at least one card, since the stretch is always there. Returning true
        // keeps the key from the field.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && resultsLayout_->count() > 1) {
            if (QWidget* first = resultsLayout_->itemAt(0)->widget()) {
                first->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsMainPage::clearSearch()
{
    // Emptying a filled field sends textChanged at once, so onSearchChanged() has already left the
    // search when this returns. An empty field sends nothing and only loses the focus.
    searchField_->clear();
    searchField_->clearFocus();
}

void SettingsMainPage::navigateToSetting(const SearchableSettingItem& item)
{
    QPointer<SettingsMainPage> self = this;
    // `item` is held by reference while the question about edits may be open, so it has to live
    // until the answer.
    const auto go = [self, &item] {
        if (!self) return;
        self->selected_ = item.categoryIndex;
        // During a search clearSearch() shows the page itself through onSearchChanged(), so
        // calling it here as well would reload the page twice. For the same reason selected_ is
        // set before the search is cleared.
        if (!self->searching_) self->showSelectedPage(true);
        self->clearSearch();
        self->refresh();
        const QString section = item.sectionTitle.in(self->english_);
        // The flash waits so that the page is in place first. The section title is copied into the
        // function, so the wait does not depend on `item`.
        self->notifier_->timeline().after(kHighlightDelayMs, self, [self, section] {
            if (self) self->notifier_->highlightSection(section);
        });
    };
    // The page left behind keeps its edits alive, so leaving it asks as a switch does.
    if (item.categoryIndex == selected_) {
        go();
        return;
    }
    confirmCategoryChange([go](bool proceed) {
        if (proceed) go();
    });
}

void SettingsMainPage::onCategorySelected(int index)
{
    // The selected category and taps while the question is open are ignored, so a second dialog is
    // not stacked on the first from here.
    if (index == selected_ || asking_) return;
    QPointer<SettingsMainPage> self = this;
    confirmCategoryChange([self, index](bool proceed) {
        if (!self || !proceed) return;
        // Moves only after the answer; until then the list still marks the category being left.
        self->selected_ = index;
        self->showSelectedPage(true);
        self->refresh();
    });
}

// Calls `answered` with true when the category may be left. Without edits that happens before this
// function returns; otherwise it waits for the dialog, and for the save if that is chosen. If the
// hub is gone by the time the dialog answers, `answered` is not called at all.
void SettingsMainPage::confirmCategoryChange(std::function<void(bool)> answered)
{
    if (!hasUnsavedChanges()) {
        answered(true);
        return;
    }
    asking_ = true;
    QPointer<SettingsMainPage> self = this;
    const int leaving = selected_;
    SettingsUnsavedDialog::ask(this, english_, [self, leaving, answered](SettingsUnsavedDialog::Answer answer) {
        if (!self) return;
        self->asking_ = false;
        switch (answer) {
        case SettingsUnsavedDialog::Answer::cancel: answered(false); return;
        case SettingsUnsavedDialog::Answer::discard:
            // Drops the edits before the switch goes on; otherwise showSelectedPage() would find
            // them still there on the next visit and keep them.
            self->reloadPage(leaving);
            answered(true);
            return;
        case SettingsUnsavedDialog::Answer::save:
            // A failed save answers false, so the hub stays on the page whose edits could not be
            // stored.
            self->saveSettings([answered](bool saved) { answered(saved); });
            return;
        }
    });
}

void SettingsMainPage::saveSettings(std::function<void(bool saved)> done)
{
    // Fixed now, because the page may finish storing later, when another category could be
    // selected.
    const int index = selected_;
    QPointer<SettingsMainPage> self = this;
    // The hub's own state is brought up to date before `done` runs, so a switch waiting for the
    // save starts from a cleared mark. `done` is called even if the hub is gone, so it has to
    // check for itself what it touches.
    const auto finish = [self, index, done](bool saved) {
        if (self && saved) self->onCategorySaved(index);
        else if (self) self->refresh();
        if (done) done(saved);
    };
    SettingsCategoryPage* p = SettingsCategoryPage::of(pages_[index]);
    // A page outside the interface has nothing to store and counts as saved.
    if (!p) {
        finish(true);
        return;
    }
    p->saveSettings(finish);
}

void SettingsMainPage::onCategoryChanged(int index)
{
    // Marking a category twice changes nothing. The mark only drives the dot; whether the save
    // button shows is asked from the page itself in refresh().
    modified_.insert(index);
    refresh();
}

void SettingsMainPage::onCategorySaved(int index)
{
    // Removed before refresh(), which builds the new cards from modified_. The owner is told last,
    // when the hub already shows the saved state.
    modified_.remove(index);
    refresh();
    if (options_.onSettingsChanged) options_.onSettingsChanged();
}

}  // namespace orvo

#include "moc_settings_main_page.cpp"
