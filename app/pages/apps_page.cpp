/*
 * Shows the app modules as cards with a switch each, the announced apps below them, and a search
 * field over both. loadFeatures reads the feature manager into model_ and shownIds_, rebuildCards
 * draws the cards from these, and applySearch decides which cards and sections are seen. A click
 * on a switch runs through toggleFeature and applySwitch and ends in finishSwitch or failSwitch.
 * The new value is shown before the manager has answered, so both endings have to put the old one
 * back when the change did not go through.
 */
#include "app/pages/apps_page.h"

#include "app/core/switch_ids.h"

#include "app/pages/apps_page_cards.h"
#include "app/pages/apps_page_dialogs.h"
#include "app/pages/busy_spinner.h"

#include "app/core/app_logger.h"
#include "app/features/core/app_feature.h"
#include "app/features/core/feature_manager.h"
#include "app/features/core/feature_switch_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/services/remote/postgres_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/utils/while_alive.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/language_change.h"
#include "app/widgets/theme_change.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

constexpr char16_t kSearch = 0xe8b6;
constexpr char16_t kSearchOff = 0xea76;

using apps_look::texts;
using apps_look::withAlpha;

QLabel* sectionTitle(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("textStyle", QStringLiteral("titleMedium"));
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

}  // namespace

// The header and body must be built before restyle and retranslate, which write to their widgets.
// retranslate already draws cards, but shownIds_ is filled by loadFeatures, so the module cards
// come with that last call.
AppsPage::AppsPage(std::function<void()> onFeaturesChanged, QWidget* parent)
    : QWidget(parent), onFeaturesChanged_(std::move(onFeaturesChanged)), model_(AppsPageModel::forActiveLocale())
{
    setObjectName(QStringLiteral("appsPage"));
    setFollowsLanguage(this);
    setProperty("role", QStringLiteral("page"));
    // A QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);
    buildHeader(layout);
    buildBody(layout);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works while the focus is on the page or any widget inside it, the search
    // field included.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &AppsPage::loadFeatures);
    restyle();
    retranslate();
    loadFeatures();
    // A theme switched while the page is open: its own colours, and cards drawn anew in the new ones.
    ThemeChange::whenApplied(this, [this] {
        restyle();
        rebuildCards();
    });
}

void AppsPage::restyle()
{
    const AppColors& colors = appColors();
    const QColor primary = AppTheme::current().scheme.primary;
    countBadge_->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 10px;"
                                              " padding: 0px 8px; font-size: 12px; font-weight: 700;")
                                   .arg(ThemeStyleSheet::color(withAlpha(primary, 0.12)),
                                        ThemeStyleSheet::color(primary.darker(125))));
    searchAction_->setIcon(MaterialIcons::icon(kSearch, colors.textHint, 20));
    clearAction_->setIcon(MaterialIcons::icon(MaterialIcons::close, colors.textHint, 18));
    // A pixmap has a fixed resolution, so the page's pixel ratio is passed along to keep it sharp
    // on scaled screens.
    noMatchesIcon_->setPixmap(MaterialIcons::pixmap(kSearchOff, colors.iconMuted, 64, devicePixelRatioF()));
    // The light theme's secondary grey is a shade short of reading on its page.
    noMatchesText_->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;")
                                      .arg(ThemeStyleSheet::color(readableTone(colors.textSecondary, AppTheme::current().pageBackground))));
}

AppsPage::~AppsPage() = default;

void AppsPage::buildHeader(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("appsTitle"));
    title_->setProperty("textStyle", QStringLiteral("headlineSmall"));
    title_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    countBadge_ = new QLabel(this);
    countBadge_->setObjectName(QStringLiteral("appsCount"));
    countBadge_->setAlignment(Qt::AlignCenter);
    countBadge_->setMinimumWidth(24);
    countBadge_->setFixedHeight(22);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("appsSearchField"));
    search_->setFixedWidth(kSearchWidth);
    // Both actions start without an icon; restyle sets the icons in the theme's colours, again
    // after each theme change.
    searchAction_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    clearAction_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
    clearAction_->setObjectName(QStringLiteral("clearSearchAction"));
    clearAction_->setVisible(false);
    connect(clearAction_, &QAction::triggered, this, &AppsPage::clearSearch);
    // textChanged also fires when the text is changed by code, which clearSearch relies on.
    connect(search_, &QLineEdit::textChanged, this, &AppsPage::onSearchChanged);
    row->addWidget(title_);
    row->addWidget(countBadge_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(search_);
    row->addStretch(1);
    layout->addLayout(row);
}

void AppsPage::buildBody(QVBoxLayout* layout)
{
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("appsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the page's own background show through the viewport and the content widget.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(12);

    spinner_ = new BusySpinner(36, content);
    spinner_->setObjectName(QStringLiteral("appsLoading"));
    column->addWidget(spinner_, 0, Qt::AlignCenter);

    noMatches_ = new QWidget(content);
    noMatches_->setObjectName(QStringLiteral("noAppsFound"));
    auto* empty = new QVBoxLayout(noMatches_);
    empty->setContentsMargins(0, 80, 0, 0);
    noMatchesIcon_ = new QLabel(noMatches_);
    noMatchesIcon_->setObjectName(QStringLiteral("noAppsFoundIcon"));
    empty->addWidget(noMatchesIcon_, 0, Qt::AlignHCenter);
    noMatchesText_ = new QLabel(noMatches_);
    noMatchesText_->setObjectName(QStringLiteral("noAppsFoundText"));
    empty->addWidget(noMatchesText_, 0, Qt::AlignHCenter);
    column->addWidget(noMatches_);

    // A section: its title, then its grid of cards.
    const auto section = [&](QLabel*& title, const char* titleName, apps_look::Grid*& grid, const char* gridName) {
        // title and grid are references to the page's member pointers, so each call fills two
        // members as well as the column.
        title = sectionTitle(content);
        title->setObjectName(QLatin1String(titleName));
        column->addWidget(title);
        grid = new apps_look::Grid(content);
        grid->setObjectName(QLatin1String(gridName));
        column->addWidget(grid);
    };
    section(activeTitle_, "activeAppsTitle", moduleGrid_, "moduleGrid");
    comingSoonGap_ = new QWidget(content);
    // The column puts its spacing of 12 above and below this widget, so a height of 32 - 24 = 8
    // makes 32 between the sections. The spacing must be set before this line reads it.
    comingSoonGap_->setFixedHeight(32 - 2 * column->spacing());
    column->addWidget(comingSoonGap_);
    section(comingSoonTitle_, "comingSoonTitle", comingSoonGrid_, "comingSoonGrid");
    // Keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);
}

void AppsPage::retranslate()
{
    // Takes just the language from a fresh model; the switch values and the search text in model_
    // stay as they are.
    model_.setEnglish(AppsPageModel::forActiveLocale().isEnglish());
    const AppLocalizations& l = texts();
    title_->setText(l.apps());
    search_->setPlaceholderText(l.searchApps());
    // Every module, switched on or off: "Active Apps" named off ones active.
    activeTitle_->setText(l.allApps());
    comingSoonTitle_->setText(l.comingSoon());
    // The cards are given their texts when they are made, so a new language needs new cards.
    rebuildCards();
}

void AppsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The test of title_ passes over a language change that arrives before the header exists.
    if (event->type() == QEvent::LanguageChange && title_) retranslate();
}

int AppsPage::columns() const
{
    return moduleGrid_->columns();
}

void AppsPage::loadFeatures()
{
    // While this is set, applySearch shows the spinner and hides both sections. Each way out of
    // the load has to clear it, or the page would stay on the spinner.
    loading_ = true;
    applySearch();
    AppLogger::i(QStringLiteral("Loading features in AppsPage..."));
    try {
        FeatureManager& manager = FeatureManager::instance();
        manager.initialize();
        const std::vector<AppFeature*> features = manager.getAllFeatures();
        QStringList ids;
        for (const AppFeature* feature : features) ids << feature->featureId();
        AppLogger::i(QStringLiteral("Loaded %1 features: %2").arg(features.size()).arg(ids.join(QStringLiteral(", "))));
        QHash<QString, bool> values;
        // Holds the values of all features, also of those that get no card here.
        for (const AppFeature* feature : features) {
            values.insert(feature->featureId(), feature->isEnabled());
            AppLogger::i(QStringLiteral("Feature %1 is %2")
                             .arg(feature->featureId(),
                                  feature->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        }
        QStringList shown;
        for (const QString& id : ids)
            if (FeatureSwitchRules::isShownOnAppsPage(id)) shown << id;
        // Assigned after every feature has been read, so an exception further up leaves the list
        // and the values of the previous load in place.
        shownIds_ = shown;
        model_.setValues(std::move(values));
        // Must come before rebuildCards, whose closing applySearch would otherwise still hide the
        // sections.
        loading_ = false;
        rebuildCards();
        AppLogger::i(QStringLiteral("Features loaded successfully in AppsPage"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading features"), error);
        loading_ = false;
        // No cards are rebuilt here: the ones of the last good load come back into view as the
        // spinner goes.
        applySearch();
    }
}

void AppsPage::rebuildCards()
{
    // A card's own click can lead here, through toggleFeature, finishSwitch and loadFeatures, so
    // the card must outlive this call. deleteLater leaves the deletion to the event loop.
    for (apps_look::ModuleCard* card : std::as_const(moduleCards_)) card->deleteLater();
    for (QWidget* card : std::as_const(comingSoonCards_)) card->deleteLater();
    // The old cards are still alive at this point; emptying the hashes keeps applySearch and
    // focusSwitchOf away from them.
    moduleCards_.clear();
    comingSoonCards_.clear();
    std::vector<QWidget*> modules;
    for (const QString& id : std::as_const(shownIds_)) {
        QPointer<AppsPage> self(this);
        auto* card = new apps_look::ModuleCard(
            model_.info(id), model_.value(id),
            [self, id] {
                // Reads the value at the time of the click, not when the card was made: showValue
                // changes it without making a new card.
                if (self) self->toggleFeature(id, !self->model_.value(id));
            },
            [self, id] {
                if (self) self->showAppFunctionsDialog(id);
            },
            moduleGrid_);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        card->show();
        moduleCards_.insert(id, card);
        // The hash has no order of its own; this vector hands the grid the cards in the order of
        // shownIds_.
        modules.push_back(card);
    }
    std::vector<QWidget*> soon;
    for (const ComingSoonApp& app : model_.comingSoon()) {
        QFrame* card = apps_look::comingSoonCard(app, comingSoonGrid_);
        card->show();
        // Keyed by name, so two announced apps must not share one: the later card would replace
        // the earlier in the hash and the search would no longer reach the first.
        comingSoonCards_.insert(app.name, card);
        soon.push_back(card);
    }
    moduleGrid_->setCards(std::move(modules));
    comingSoonGrid_->setCards(std::move(soon));
    // Counts the modules the page lists, whatever the search hides; announced apps are not
    // counted.
    countBadge_->setText(QString::number(shownIds_.size()));
    // The new cards are all shown at first, so a search still in the field has to be applied
    // again.
    applySearch();
}

void AppsPage::focusSwitchOf(const QString& featureId)
{
    if (apps_look::ModuleCard* card = moduleCards_.value(featureId))
        if (auto* toggle = card->findChild<QWidget*>(QStringLiteral("appSwitch"))) toggle->setFocus(Qt::OtherFocusReason);
}

void AppsPage::onSearchChanged(const QString& text)
{
    // The model must have the new text first, since applySearch asks it for the matches.
    model_.setSearchText(text);
    applySearch();
}

void AppsPage::clearSearch()
{
    // Emptying the field fires textChanged, and onSearchChanged then updates the model and the
    // cards.
    search_->clear();
}

// Sets each card by its own match first, then the sections by the number of matches. A search that
// fits no module but two announced apps hides the module title, its grid and the gap, and leaves
// the second section standing alone. It can be called at any time, as it works from loading_, the
// model and the current cards.
void AppsPage::applySearch()
{
    int modules = 0;
    for (auto it = moduleCards_.cbegin(); it != moduleCards_.cend(); ++it) {
        const bool match = model_.moduleMatches(it.key());
        it.value()->setVisible(match);
        modules += match ? 1 : 0;
    }
    int soon = 0;
    const QList<ComingSoonApp> comingSoon = model_.comingSoon();
    for (const ComingSoonApp& app : comingSoon) {
        const bool match = model_.comingSoonMatches(app);
        if (QWidget* card = comingSoonCards_.value(app.name)) card->setVisible(match);
        soon += match ? 1 : 0;
    }
    // Without a search text the "no apps found" view stays away, even when there is no card at
    // all.
    const bool noMatch = !model_.searchText().isEmpty() && modules == 0 && soon == 0;
    noMatchesText_->setText(texts().noAppsFoundFor(model_.searchText()));
    spinner_->setVisible(loading_);
    noMatches_->setVisible(!loading_ && noMatch);
    activeTitle_->setVisible(!loading_ && !noMatch && modules > 0);
    moduleGrid_->setVisible(!loading_ && !noMatch && modules > 0);
    comingSoonTitle_->setVisible(!loading_ && !noMatch && soon > 0);
    // The gap separates two sections, so it shows when both have matches.
    comingSoonGap_->setVisible(!loading_ && !noMatch && soon > 0 && modules > 0);
    comingSoonGrid_->setVisible(!loading_ && !noMatch && soon > 0);
    clearAction_->setVisible(!search_->text().isEmpty());
    // Comes last, once it is settled which cards and grids are visible.
    moduleGrid_->relayout();
    comingSoonGrid_->relayout();
}

QStringList AppsPage::visibleModuleCards() const
{
    QStringList ids;
    // isVisibleTo leaves out whether the page itself is on screen, so the list can be read from a
    // page not yet shown. isHidden below likewise looks at the card's own state and not at its
    // parents.
    if (!moduleGrid_->isVisibleTo(this)) return ids;
    for (const QString& id : shownIds_)
        if (moduleCards_.value(id) && !moduleCards_.value(id)->isHidden()) ids << id;
    return ids;
}

QStringList AppsPage::visibleComingSoonCards() const
{
    QStringList names;
    if (!comingSoonGrid_->isVisibleTo(this)) return names;
    for (const ComingSoonApp& app : model_.comingSoon())
        if (comingSoonCards_.value(app.name) && !comingSoonCards_.value(app.name)->isHidden()) names << app.name;
    return names;
}

void AppsPage::toggleFeature(const QString& featureId, bool newValue)
{
    const QString name = model_.shownName(featureId);
    // The rules decide before anything is changed: on a refusal, or a confirmation answered with
    // no, neither the model nor the manager is touched.
    switch (FeatureSwitchRules::decide(featureId, newValue)) {
    case SwitchDecision::refused:
        EnhancedSnackBar::showWarning(this, texts().appCannotBeDisabled(name), EnhancedSnackBar::Duration(2000));
        return;
    case SwitchDecision::needsConfirmation: {
        // The answer may come after the page is gone; the guarded pointer is then null and the
        // answer is dropped.
        QPointer<AppsPage> self(this);
        confirmDisable(name, [self, featureId, newValue](bool confirmed) {
            if (self && confirmed) self->applySwitch(featureId, newValue);
        });
        return;
    }
    case SwitchDecision::allowed: applySwitch(featureId, newValue); return;
    }
}

void AppsPage::showValue(const QString& featureId, bool on)
{
    // Model and card change together, because the next click takes the opposite of the model's
    // value. The model is updated even if the feature has no card.
    model_.setValue(featureId, on);
    if (apps_look::ModuleCard* card = moduleCards_.value(featureId)) card->setOn(on, true);
}

std::optional<QString> AppsPage::accountDatabase() const
{
    try {
        const std::optional<QString> name = PostgresService::instance().dbname();
        // An empty name counts as none. A failed read is logged and also gives none, so it does
        // not stop the module from being switched on.
        if (name && !name->isEmpty()) return name;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Could not read the account database name for the module switch: ") +
                     QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

void AppsPage::applySwitch(const QString& featureId, bool newValue)
{
    // Shows the new position at once, since enabling can take a while; finishSwitch and failSwitch
    // undo it if the change fails.
    showValue(featureId, newValue);
    QPointer<AppsPage> self(this);
    try {
        if (!newValue) {
            // Disabling answers directly with a bool, so the whole ending runs inside this call;
            // enabling answers later through the continuation below.
            finishSwitch(featureId, false, FeatureManager::instance().disableFeature(featureId));
            return;
        }
        whileAlive(this, FeatureManager::instance().enableFeature(featureId, accountDatabase()))
            .then([self, featureId](bool ok) {
                if (self) self->finishSwitch(featureId, true, ok);
            })
            .onFailed([self, featureId](const std::exception& error) {
                // An exception while enabling carries a text, which failSwitch shows; a plain
                // false goes to finishSwitch and gets the general message.
                if (self) self->failSwitch(featureId, true, QString::fromUtf8(error.what()));
            });
    } catch (const std::exception& error) {
        // Catches what is thrown in this call itself, before there is a continuation to report it.
        failSwitch(featureId, newValue, QString::fromUtf8(error.what()));
    }
}

void AppsPage::finishSwitch(const QString& featureId, bool newValue, bool ok)
{
    const QString name = model_.shownName(featureId);
    if (!ok) {
        // The old value is the opposite of the one asked for: a failed enabling sets the switch
        // back to off.
        showValue(featureId, !newValue);
        EnhancedSnackBar::showError(this, newValue ? texts().failedToEnableApp(name) : texts().failedToDisableApp(name));
        emit switchFinished(featureId, false);
        return;
    }
    // Comes before the reload, which reads the features' states again.
    FeatureManager::instance().refreshAllFeatureStates();
    // The keys go back to the module's switch: the reload hides the cards a
    // moment and the menus made anew for the module may take them.
    const QWidget* focused = QApplication::focusWidget();
    // Noted before the reload, which may move the focus; when the keys were elsewhere, they are
    // left there.
    const bool keysHere = focused && isAncestorOf(focused);
    loadFeatures();
    // The callback is optional; an empty std::function would throw when called.
    if (onFeaturesChanged_) onFeaturesChanged_();
    // The reload has replaced the cards, so the switch is looked up anew by its id. It comes after
    // the callback too, or menus rebuilt there could take the focus again.
    if (keysHere) focusSwitchOf(featureId);
    // The restaurant module adds nothing of its own to the menus: say what does.
    if (newValue && featureId == switches::restaurant.name())
        EnhancedSnackBar::showSuccess(this, texts().appEnabledSuccessfully(name) + QStringLiteral(". ") + texts().restaurantNextStep(),
                                      {}, {}, EnhancedSnackBar::Duration(8000));
    else if (newValue)
        EnhancedSnackBar::showSuccess(this, texts().appEnabledSuccessfully(name));
    else
        EnhancedSnackBar::showWarning(this, texts().appDisabledSuccessfully(name));
    // Sent last, when the cards, the menus and the message already show the new state.
    emit switchFinished(featureId, true);
}

void AppsPage::failSwitch(const QString& featureId, bool newValue, const QString& error)
{
    AppLogger::e((newValue ? QStringLiteral("Error enabling feature: ") : QStringLiteral("Error disabling feature: ")) +
                     featureId,
                 error);
    // As in finishSwitch, the old value is the opposite of the requested one. Nothing is reloaded,
    // as the cards are still the same.
    showValue(featureId, !newValue);
    EnhancedSnackBar::showError(this, texts().error() + QStringLiteral(": ") + error);
    emit switchFinished(featureId, false);
}

void AppsPage::confirmDisable(const QString& name, std::function<void(bool)> answer)
{
    // The answer is handed on to the dialog; toggleFeature's callback acts on it and checks that
    // the page still exists.
    AppsPageDialogs::confirmDisable(this, name, std::move(answer));
}

void AppsPage::showAppFunctionsDialog(const QString& featureId)
{
    // Takes the module's description from the model at the time of the click.
    AppsPageDialogs::showFunctions(this, model_.info(featureId));
}

}  // namespace orvo

#include "moc_apps_page.cpp"
