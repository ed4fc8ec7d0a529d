/*
 * Builds the sync settings page as a column of cards and keeps their contents current. The
 * constructor creates every card first, because the render methods write straight into widgets the
 * builders made, then connects the services' signals and draws the first state. Sync status
 * arrives by signal, the auto-sync settings are polled by a timer, and both end in the same render
 * methods. The users sharing the database are read on a pool thread and return to the UI thread
 * through a future watcher, so widgets are touched only there.
 */
#include "app/features/sync_screens/pages/sync_settings_page.h"

#include "app/core/app_logger.h"
#include "app/features/sync_screens/widgets/busy_button.h"
#include "app/features/sync_screens/widgets/sync_button.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/l10n/sync_texts.h"
#include "app/pages/busy_spinner.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"
#include "app/widgets/toggle_switch.h"
#include "base/workers/worker_pool.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// What the worker hands back: the users, or the failure's text.
struct UsersAnswer {
    DatabaseUsers users;
    // Set only when loading threw; users is then empty and must not replace the list the page
    // already holds.
    std::optional<QString> error;
};

// The default loader. It runs on a pool thread, so it may use the account service but no widget or
// page member.
DatabaseUsers postgresUsers(const PostgresService& postgres)
{
    DatabaseUsers users;
    users.users = postgres.getUsersInSameDatabase();
    users.isMainUser = postgres.isMainUser();
    return users;
}

}  // namespace

SyncSettingsPage::SyncSettingsPage(SyncScreenServices services, SyncSettingsPageOptions options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)),
      english_(AppLocalizations::of().localeName() == QLatin1String("en"))
{
    setObjectName(QStringLiteral("syncSettingsPage"));
    PostgresService& account = services_.account;
    // Only options left empty get these defaults. The lambdas hold a reference to the account
    // service, not to the page, so the service must outlive any load still running on the pool.
    if (!options_.dbname) options_.dbname = [&account] { return account.dbname(); };
    if (!options_.loadUsers) options_.loadUsers = [&account] { return postgresUsers(account); };
    // forceLtr() changes the direction alone: tr2 still picks Arabic text when the language is not
    // English.
    setLayoutDirection(english_ || services_.locale.forceLtr() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("syncSettingsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Equal stretch gives both cards half the width; top alignment keeps the shorter one at its
    // own height instead of stretching it to match its neighbour.
    const auto row = [column](QFrame* first, QFrame* second) {
        auto* cells = new QHBoxLayout;
        cells->setSpacing(16);
        cells->addWidget(first, 1, Qt::AlignTop);
        cells->addWidget(second, 1, Qt::AlignTop);
        column->addLayout(cells);
    };
    // All cards must exist before the connections and first renders below: renderStatus and
    // renderUsers use the switches, labels and users box without null checks.
    row(buildManualSyncCard(), buildAutoSyncCard());
    row(buildQueueCard(), buildConflictsCard());
    row(buildTransferCard(), buildUsersCard());
    column->addWidget(buildParkedCard());
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    SyncStatusService& syncStatus = services_.status;
    // Redraws with the status_ map read last, so the switches and the queue-processing flag change
    // only at the next updateAutoSyncStatus, while the unsent count and offline state are read
    // fresh.
    connect(&syncStatus, &SyncStatusService::changed, this, [this] {
        renderStatus();
        renderQueue();
    });
    connect(&services_.progress, &SyncProgressService::runFinished, this, [this] {
        renderConflicts();
        renderParked();
    });
    // Called after the connections, so a change reported from here on already reaches the page.
    syncStatus.watchCurrentFile();
    // Also draws the parked card, which is why renderParked is not called separately here.
    updateAutoSyncStatus();
    renderQueue();
    renderConflicts();
    loadDatabaseUsers();
    refresh_.setInterval(kRefreshMs);
    // Picks up settings or queue processing that changed without a press on this page.
    connect(&refresh_, &QTimer::timeout, this, &SyncSettingsPage::updateAutoSyncStatus);
    refresh_.start();
}

QString SyncSettingsPage::tr2(const char* english, const char* arabic) const
{
    // The language is the one read in the constructor. The literals are decoded as UTF-8, which
    // the Arabic ones need.
    return QString::fromUtf8(english_ ? english : arabic);
}

// Accepts a date-time, a date or ISO text and writes day/month/year without leading zeros;
// anything unreadable gives an empty string. The date is taken in the value's own time zone, not
// converted to local time: "2024-03-05T23:30:00Z" gives "5/3/2024" everywhere.
QString SyncSettingsPage::formatDate(const QVariant& value)
{
    QDate date;
    if (value.metaType().id() == QMetaType::QDateTime) {
        date = value.toDateTime().date();
    } else if (value.metaType().id() == QMetaType::QDate) {
        date = value.toDate();
    } else {
        const QString text = value.toString().trimmed();
        // The form with milliseconds is tried first, then the one without, and finally the text is
        // read as a plain date.
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
        date = parsed.isValid() ? parsed.date() : QDate::fromString(text, Qt::ISODate);
    }
    if (!date.isValid()) return {};
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// Finds a card by the title it was built with. Titles are translated, so the id must be in the
// page's language; with equal titles the card built first wins, and an unknown id gives null.
QFrame* SyncSettingsPage::card(const QString& id) const
{
    for (QFrame* c : cards_)
        if (c->property("highlightId").toString() == id) return c;
    return nullptr;
}

// Makes the frame and its header row, and hands the frame's layout back through `body` for the
// caller to append its content below the title. The frame also joins cards_, which is what makes
// it findable by card(). The page owns it through the widget tree; cards_ only points to it.
QFrame* SyncSettingsPage::buildSettingsCard(const QString& title, char16_t icon, QVBoxLayout*& body)
{
    const ThemeData& theme = AppTheme::current();
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("settingsCard"));
    frame->setProperty("highlightId", title);
    // The object name in the selector confines the border to the card itself. QLabel derives from
    // QFrame, so a bare QFrame rule would draw a box around each label inside as well.
    frame->setStyleSheet(QStringLiteral("QFrame#settingsCard{background:%1;border:1px solid %2;border-radius:12px}")
                             .arg(theme.cardColor.name(), theme.colors.border.name()));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 20);
    body->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(SyncScreenLook::iconLabel(icon, theme.scheme.primary, 22, frame));
    auto* heading = new QLabel(title, frame);
    heading->setObjectName(QStringLiteral("cardTitle"));
    TextLook::apply(heading, 16, QFont::DemiBold, theme.scheme.onSurface);
    header->addWidget(heading, 1);
    body->addLayout(header);
    cards_.append(frame);
    return frame;
}

QLabel* SyncSettingsPage::line(const QString& text, QWidget* parent) const
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    TextLook::apply(label, 13, QFont::Normal, AppTheme::current().colors.textSecondary);
    return label;
}

QFrame* SyncSettingsPage::buildManualSyncCard()
{
    QVBoxLayout* body = nullptr;
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    QFrame* frame = buildSettingsCard(texts.syncTitle(), SyncIcons::sync, body);
    body->addWidget(line(texts.syncSubtitle(), frame));
    // The button is given the services itself, so no click is connected here.
    syncButton_ = new SyncButton(services_, frame);
    body->addWidget(syncButton_);
    return frame;
}

QFrame* SyncSettingsPage::buildAutoSyncCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(tr2("Auto-Sync Settings", "إعدادات المزامنة التلقائية"), SyncIcons::autorenew, body);
    const auto addSwitch = [this, frame, body](const QString& title, const QString& subtitle, const QString& name) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* heading = new QLabel(title, frame);
        TextLook::apply(heading, 14, QFont::Medium, AppTheme::current().scheme.onSurface);
        texts->addWidget(heading);
        texts->addWidget(line(subtitle, frame));
        row->addLayout(texts, 1);
        auto* box = new ToggleSwitch(frame);
        box->setObjectName(name);
        // The visible title is a separate label, so the switch needs the text as its own name for
        // screen readers.
        box->setAccessibleName(title);
        row->addWidget(box, 0, Qt::AlignVCenter);
        body->addLayout(row);
        return box;
    };
    autoSwitch_ = addSwitch(tr2("Auto-sync on changes", "المزامنة التلقائية عند التغيير"),
                            tr2("Automatically sync when data changes", "مزامنة تلقائية عند تغيير البيانات"),
                            QStringLiteral("autoSyncSwitch"));
    periodicSwitch_ = addSwitch(tr2("Periodic sync", "المزامنة الدورية"),
                                tr2("Sync every minute in background", "مزامنة كل دقيقة في الخلفية"),
                                QStringLiteral("periodicSyncSwitch"));
    // Only the user's own presses act; a redraw sets the boxes without a signal.
    connect(autoSwitch_, &QCheckBox::clicked, this, [this](bool on) {
        // The status is read back after the change, so the switch ends up showing what the service
        // now reports rather than what was pressed. The periodic switch below works the same way.
        services_.autoSync.setAutoSyncEnabled(on);
        updateAutoSyncStatus();
    });
    connect(periodicSwitch_, &QCheckBox::clicked, this, [this](bool on) {
        services_.autoSync.setPeriodicSyncEnabled(on);
        updateAutoSyncStatus();
    });
    addStatusRow(body, AppLocalizations::of(this).sync().queueTitle(), queueValue_, false);
    addStatusRow(body, tr2("Status", "الحالة"), statusValue_, true);
    return frame;
}

// Adds a name and value line and stores the new value label in the caller's member through
// `value`. With `withMark` it also sets statusMark_; there is only one such member, so only one
// row may ask for the mark, or renderStatus would lose hold of the earlier spinner.
void SyncSettingsPage::addStatusRow(QVBoxLayout* body, const QString& label, QLabel*& value, bool withMark)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, this);
    TextLook::apply(name, 13, QFont::Medium, theme.scheme.onSurface);
    row->addWidget(name, 1);
    if (withMark) {
        auto* spinner = new BusySpinner(14, this);
        spinner->setColor(theme.scheme.primary);
        // Hidden until renderStatus finds a sync running.
        spinner->hide();
        statusMark_ = spinner;
        row->addWidget(spinner);
    }
    value = new QLabel(this);
    TextLook::apply(value, 13, QFont::DemiBold, theme.scheme.primary);
    row->addWidget(value);
    body->addLayout(row);
}

QFrame* SyncSettingsPage::buildTransferCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(tr2("Database Import/Export", "استيراد/تصدير قاعدة البيانات"),
                                      SyncIcons::importExport, body);
    // The formats the export writes and the import reads: CSV and Excel (there is no JSON).
    body->addWidget(line(tr2("Export or import your data in CSV or Excel format",
                             "تصدير أو استيراد بياناتك بتنسيق CSV أو Excel"),
                         frame));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    exportButton_ = new BusyButton(tr2("Export Data", "تصدير البيانات"), SyncIcons::download, BusyButton::Look::filled, frame);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    importButton_ = new BusyButton(tr2("Import Data", "استيراد البيانات"), SyncIcons::upload, BusyButton::Look::outlined, frame);
    importButton_->setObjectName(QStringLiteral("importButton"));
    buttons->addWidget(exportButton_, 1);
    buttons->addWidget(importButton_, 1);
    body->addLayout(buttons);
    connect(exportButton_, &QPushButton::clicked, this, &SyncSettingsPage::onExportDatabase);
    connect(importButton_, &QPushButton::clicked, this, &SyncSettingsPage::onImportDatabase);
    body->addWidget(SyncScreenLook::infoBox(tr2("Export creates files in your Documents folder. Import will merge data "
                                                "with existing records.",
                                                "يُنشئ التصدير ملفات في مجلد المستندات. سيدمج الاستيراد البيانات مع "
                                                "السجلات الموجودة."),
                                            frame));
    return frame;
}

// Leaves usersBox_ empty for renderUsers to fill. The box has a layout of its own so that clearing
// it for a redraw leaves the card's title and subtitle alone.
QFrame* SyncSettingsPage::buildUsersCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = buildSettingsCard(tr2("Database Users", "مستخدمو قاعدة البيانات"), SyncIcons::people, body);
    body->addWidget(line(tr2("Users sharing this database", "المستخدمون الذين يشاركون قاعدة البيانات"), frame));
    usersBox_ = new QWidget(frame);
    usersBox_->setObjectName(QStringLiteral("usersBox"));
    usersLayout_ = new QVBoxLayout(usersBox_);
    usersLayout_->setContentsMargins(0, 0, 0, 0);
    usersLayout_->setSpacing(8);
    body->addWidget(usersBox_);
    return frame;
}

// Rereads the auto-sync service and redraws what depends on it. Runs at construction, at each
// timer tick and after a switch is pressed.
void SyncSettingsPage::updateAutoSyncStatus()
{
    status_ = services_.autoSync.getStatus();
    // A key the service leaves out counts as switched on, here and for the periodic setting.
    autoSyncEnabled_ = status_.value(QStringLiteral("autoSyncEnabled"), true).toBool();
    periodicSyncEnabled_ = status_.value(QStringLiteral("periodicSyncEnabled"), true).toBool();
    renderStatus();
    renderParked();
}

void SyncSettingsPage::renderStatus()
{
    autoSwitch_->setChecked(autoSyncEnabled_);
    periodicSwitch_->setChecked(periodicSyncEnabled_);
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    const SyncStatusService& sync = services_.status;
    queueValue_->setText(texts.rows(sync.unsentCount()));
    // A run goes on while the full sync runs or the queue hands requests to the worker.
    const bool syncing = sync.isSyncing() || status_.value(QStringLiteral("isProcessingQueue")).toBool();
    // Syncing is tested before offline: while the queue is being processed the row reads as
    // syncing even if the status service reports offline. A missing queue flag counts as not
    // processing.
    statusValue_->setText(syncing ? texts.syncing() : sync.isOffline() ? tr2("Offline", "غير متصل") : tr2("Idle", "خامل"));
    statusMark_->setVisible(syncing);
}

// Without a database name there is no signed-in user, so the sign-in line is drawn and no load
// starts. Otherwise the spinner is drawn first, and the finished handler replaces it with the
// result.
void SyncSettingsPage::loadDatabaseUsers()
{
    signedIn_ = options_.dbname().has_value();
    if (!signedIn_) {
        renderUsers();
        return;
    }
    loadingUsers_ = true;
    renderUsers();
    // The watcher is a child of the page and the page is the connection's context, so if the page
    // is closed during a load the answer is simply dropped, though the worker still runs to its
    // end.
    auto* watcher = new QFutureWatcher<UsersAnswer>(this);
    connect(watcher, &QFutureWatcher<UsersAnswer>::finished, this, [this, watcher] {
        const UsersAnswer answer = watcher->result();
        watcher->deleteLater();
        if (answer.error) {
            // The list and the main-user flag keep their earlier values after a failure.
            AppLogger::e(QStringLiteral("Error loading database users"), *answer.error);
        } else {
            users_ = answer.users.users;
            mainUser_ = answer.users.isMainUser;
        }
        loadingUsers_ = false;
        renderUsers();
    });
    // Set after finished is connected, so even a load that ends at once is noticed. The loader is
    // copied into the task, which keeps the worker away from the page's members. Exceptions become
    // text here because watcher->result() would otherwise throw them again inside the handler on
    // the UI thread.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [load = options_.loadUsers]() -> UsersAnswer {
        try {
            return {load(), std::nullopt};
        } catch (const std::exception& error) {
            return {{}, QString::fromUtf8(error.what())};
        } catch (...) {
            return {{}, QStringLiteral("unknown error")};
        }
    }));
}

// Empties the box and rebuilds it from the current flags, so it can be called at any stage of a
// load. The tests run in order: signed out, loading, no users, then one tile per user.
void SyncSettingsPage::renderUsers()
{
    while (QLayoutItem* item = usersLayout_->takeAt(0)) {
        // Taking an item out of the layout does not remove its widget from the box, so the widget
        // is deleted as well as the item. deleteLater() puts that off until control returns to the
        // event loop.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto add = [this](QWidget* w) { usersLayout_->addWidget(w); };
    if (!signedIn_) {
        add(line(tr2("Sign in to view database users", "سجّل الدخول لعرض مستخدمي قاعدة البيانات"), usersBox_));
    } else if (loadingUsers_) {
        auto* spinner = new BusySpinner(24, usersBox_);
        spinner->setObjectName(QStringLiteral("usersSpinner"));
        spinner->setColor(AppTheme::current().scheme.primary);
        // The spinner is centred inside a widget, not a bare nested layout: the clearing loop
        // above deletes only widgets it finds directly in usersLayout_, and would leave the
        // spinner behind.
        auto* holder = new QWidget(usersBox_);
        auto* centre = new QHBoxLayout(holder);
        centre->addStretch(1);
        centre->addWidget(spinner);
        centre->addStretch(1);
        add(holder);
    } else if (users_.isEmpty()) {
        add(line(tr2("No users found", "لم يتم العثور على مستخدمين"), usersBox_));
    } else {
        for (const QVariantMap& user : users_) add(buildUserTile(user, usersBox_));
    }
    // Separate from the chain above, so the hint follows whichever content was drawn. The flag
    // comes from the last load that succeeded.
    if (mainUser_)
        add(SyncScreenLook::infoBox(tr2("To add users, have them sign up with your database name during registration.",
                                        "لإضافة مستخدمين، اطلب منهم التسجيل باستخدام اسم قاعدة بياناتك أثناء التسجيل."),
                                    usersBox_));
}

// Needs a non-empty users_, which renderUsers checks before calling, because first() may not be
// used on an empty list.
QWidget* SyncSettingsPage::buildUserTile(const QVariantMap& user, QWidget* parent) const
{
    const ThemeData& theme = AppTheme::current();
    const QVariant nameValue = user.value(QStringLiteral("username"));
    const QString name = nameValue.isNull() ? QStringLiteral("Unknown") : nameValue.toString();
    // The owner is whoever has the same name as the first entry, so the loader's order matters:
    // with "u1" then "u2" in the list, "u1" gets the star and badge and "u2" the plain tile.
    const bool owner = users_.first().value(QStringLiteral("username")).toString() == name;

    auto* tile = new QWidget(parent);
    tile->setObjectName(owner ? QStringLiteral("ownerTile") : QStringLiteral("userTile"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // Used twice: at full strength for the icon, then at 15% opacity for the circle behind it, so
    // the alpha may be lowered only after the icon is made.
    QColor tint = owner ? theme.colors.amber : theme.scheme.primary;
    auto* avatar = SyncScreenLook::iconLabel(owner ? SyncIcons::star : SyncIcons::person, tint, 20, tile);
    // The fixed 36 pixel square and the 18 pixel corner radius below together make a circle;
    // changing one means changing the other.
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    tint.setAlphaF(0.15);
    // Written out as rgba() because QColor::name() gives only red, green and blue by default and
    // would lose the transparency.
    avatar->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,%4);border-radius:18px")
                              .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()));
    row->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* nameLabel = new QLabel(name, tile);
    nameLabel->setObjectName(QStringLiteral("userName"));
    TextLook::apply(nameLabel, 14, QFont::Medium, theme.scheme.onSurface);
    nameRow->addWidget(nameLabel);
    if (owner) {
        auto* badge = new QLabel(tr2("Owner", "المالك"), tile);
        badge->setObjectName(QStringLiteral("ownerBadge"));
        badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:1px 8px;font-size:11px")
                                 .arg(theme.colors.badgeAmberBackground.name(), theme.colors.badgeAmber.name()));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    // A missing or null join date leaves the line out instead of showing "Joined" with nothing
    // after it.
    if (user.contains(QStringLiteral("created_at")) && !user.value(QStringLiteral("created_at")).isNull()) {
        auto* joined = line(tr2("Joined ", "انضم في ") + formatDate(user.value(QStringLiteral("created_at"))), tile);
        joined->setObjectName(QStringLiteral("userJoined"));
        texts->addWidget(joined);
    }
    row->addLayout(texts, 1);
    return tile;
}

}  // namespace orvo

#include "moc_sync_settings_page.cpp"
