/*
 * Shows the warehouses as cards and lets the user open, create, activate or deactivate them and
 * choose the default one. Reads and writes run on the calling thread; warehouses_ keeps the last
 * list read, and both the cards and the details dialog are built from it. A successful write is
 * followed by loadWarehouses, which rebuilds the cards with their buttons and menus, so code that
 * outlives a rebuild holds ids rather than widgets or list entries. Changes to the table from
 * elsewhere go through reloadWhenNoMenuIsOpen instead, which waits for an open popup.
 */
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/pages/warehouse_text.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/warehouse/pages/create_warehouse_dialog.h"
#include "app/features/warehouse/pages/warehouse_page_parts.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/warehouse_choice.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Page indexes of the stack, in the order buildBody fills it: the page from makeLoadingStack, the
// empty state, then the list.
enum ManagementBody { kManagementLoading, kManagementEmpty, kManagementList };

// Blue marks the default warehouse, green an active one and red an inactive one, on the tiles as
// well as on the badges.
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);

// The tone reads on its tint over the card, with room for the card's own shade.
QLabel* statusBadge(const QString& text, const QColor& colour)
{
    // The alpha of 38 used for the text tone matches the 0.15 of the background (0.15 * 255 =
    // 38.25), so the tone is worked out against the tint that is really painted. Change the two
    // together.
    auto* badge = new QLabel(text);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.15); color: %4; border-radius: 6px; "
                                        "padding: 1px 6px; font-size: 10px; font-weight: 600;")
                             .arg(colour.red()).arg(colour.green()).arg(colour.blue())
                             .arg(readableTone(colour, toneOver(QColor(colour.red(), colour.green(), colour.blue(), 38),
                                                                AppTheme::current().scheme.surface),
                                               5.5)
                                      .name()));
    return badge;
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

WarehouseManagementPage::WarehouseManagementPage(AppDatabase& db, std::function<void()> onWarehousesChanged,
                                                 QWidget* parent)
    : QWidget(parent), db_(db), onWarehousesChanged_(std::move(onWarehousesChanged))
{
    setObjectName(QStringLiteral("warehouseManagementPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Kept as a function so that the way of asking can be swapped. The dialog lives on this stack
    // frame, so the reference given to `created` is good only during that call and must not be
    // stored.
    createPrompt_ = [](QWidget* page, std::function<void(CreateWarehouseDialog&)> created) {
        CreateWarehouseDialog dialog(page);
        if (dialog.exec() == QDialog::Accepted) created(dialog);
    };
    // The order matters: loadWarehouses writes to the badge, the stack and the card layout, which
    // the two build calls create.
    buildHeader();
    buildBody();
    loadWarehouses();
    watchTables();
}

void WarehouseManagementPage::buildHeader()
{
    const auto [header, row] = makePageHeader(this, QStringLiteral("managementHeader"), 16, 10);
    row->addWidget(makePageTitle(header, warehouseText("Warehouses", "المستودعات"), 1.2));
    badge_ = makeCountBadge(header, QStringLiteral("0"));
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge_);
    row->addStretch(1);
    auto* refresh = makeHeaderIconButton(header, {}, 0xe5d5, warehouseText("Refresh", "تحديث"));
    connect(refresh, &QToolButton::clicked, this, &WarehouseManagementPage::loadWarehouses);
    row->addWidget(refresh);
    auto* add = makeHeaderAddButton(header, QStringLiteral("addWarehouseButton"), warehouseText("Add Warehouse", "إضافة مستودع"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 6px 14px; "
                                      "font-weight: 600; }")
                           .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    connect(add, &QPushButton::clicked, this, &WarehouseManagementPage::showCreateWarehouseDialog);
    row->addWidget(add);
    layout()->addWidget(header);
}

void WarehouseManagementPage::buildBody()
{
    body_ = makeLoadingStack(this);

    auto* create = new QPushButton(MaterialIcons::icon(0xe145, appColors().textSecondary, 18),
                                   warehouseText("Create Warehouse", "إنشاء مستودع"), body_);
    connect(create, &QPushButton::clicked, this, &WarehouseManagementPage::showCreateWarehouseDialog);
    body_->addWidget(makeEmptyState(body_, 0xebb8, warehouseText("No warehouses found", "لا توجد مستودعات"), create).box);

    auto* scroll = new QScrollArea(body_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the card column follow the width of the viewport instead of staying at its size hint.
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(16, 12, 16, 12);
    cards_->setSpacing(8);
    scroll->setWidget(list);
    body_->addWidget(scroll);
    layout()->addWidget(body_);
}

WarehouseManagementPage::~WarehouseManagementPage() = default;

void WarehouseManagementPage::watchTables()
{
    // Warehouses made or changed elsewhere (another device, the settings) show
    // without a reload by hand.
    tableChanges_ = watchTablesOf(this, db_, {QStringLiteral("warehouses")}, [this] { reloadWhenNoMenuIsOpen(); });
}

// Reloads at once, or tries again every 300 ms for as long as a popup is open. activePopupWidget
// covers the whole application, so a popup of another page delays the reload as well.
void WarehouseManagementPage::reloadWhenNoMenuIsOpen()
{
    // Not while a card's menu is open: the reload rebuilds the button it hangs from.
    if (QApplication::activePopupWidget()) {
        // The flag keeps a single timer running: five table changes during one open menu lead to
        // one retry, not five. It is cleared before the retry so that the retry can start the next
        // timer if the popup is still there. With `this` as context, the timer does nothing once
        // the page is gone.
        if (!reloadWaits_) QTimer::singleShot(300, this, [this] {
            reloadWaits_ = false;
            reloadWhenNoMenuIsOpen();
        });
        reloadWaits_ = true;
        return;
    }
    loadWarehouses();
}

// Reads the list and rebuilds the cards before it returns, so callers can rely on warehouses_
// being up to date after a successful read.
void WarehouseManagementPage::loadWarehouses()
{
    loading_ = true;
    body_->setCurrentIndex(kManagementLoading);
    try {
        // If the read throws, the assignment does not happen: the previous list stays and its
        // cards are built again under the error message. On a first load that means the empty
        // state.
        warehouses_ = WarehouseService(db_).getAllWarehouses();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading warehouses"), error);
        showError(warehouseText("Failed to load warehouses", "تعذر تحميل المستودعات"));
    }
    // Has to come before rebuildCards, which would otherwise choose the loading page.
    loading_ = false;
    rebuildCards();
}

void WarehouseManagementPage::rebuildCards()
{
    // The old cards and the closing stretch have to go first, or a reload would add the new cards
    // below them.
    clearWarehouseRow(cards_);
    for (const auto& w : warehouses_) cards_->addWidget(buildCard(w));
    // Takes up the spare height, so a few cards sit at the top instead of spreading over the page.
    cards_->addStretch(1);
    badge_->setText(QString::number(warehouses_.size()));
    body_->setCurrentIndex(loading_ ? kManagementLoading : (warehouses_.empty() ? kManagementEmpty : kManagementList));
}

// Builds the card without a parent; rebuildCards gives it one by adding it to the layout. The
// click on the card itself is handled in eventFilter.
QWidget* WarehouseManagementPage::buildCard(const db::Warehouse& w)
{
    auto* card = new QFrame;
    // The id makes the name unique, and the style below selects by that name, so border and
    // background apply to this frame and not to the labels in it, which are frames too.
    card->setObjectName(QStringLiteral("warehouseCard_") + w.id);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                            .arg(card->objectName(), appColors().border.name(), palette().color(QPalette::Base).name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    // The default flag is tested first, so an active default warehouse has a blue tile beside a
    // green ACTIVE badge.
    const QColor tone = w.isDefault ? kBlue : (w.isActive ? kGreen : kRed);
    auto* tile = new QLabel(card);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(MaterialIcons::pixmap(w.isDefault ? 0xebb8 : 0xea12, tone, 24));
    tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.15); border-radius: 8px; border: none;")
                            .arg(tone.red()).arg(tone.green()).arg(tone.blue()));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    auto* name = new QLabel(w.name, card);
    name->setTextFormat(Qt::PlainText);  // a typed name, never markup
    name->setStyleSheet(QStringLiteral("border: none;"));
    QFont f = name->font();
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    titleRow->addWidget(name);
    titleRow->addWidget(statusBadge(w.isActive ? warehouseText("ACTIVE", "نشط") : warehouseText("INACTIVE", "غير نشط"),
                                    w.isActive ? kGreen : kRed));
    if (w.isDefault) titleRow->addWidget(statusBadge(warehouseText("ORDERS WH", "مستودع الطلبات"), kBlue));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QString line = warehouseText("Code: ", "الرمز: ") + shownCode(w);
    if (w.address && !w.address->isEmpty()) line += QStringLiteral(" \u2022 ") + *w.address;
    auto* detail = new QLabel(card);
    detail->setTextFormat(Qt::PlainText);  // a typed code and address, never markup
    detail->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(appColors().textSecondary.name()));
    // Cut at a set 480 px, whatever the width of the card; the tooltip keeps the full line.
    detail->setText(detail->fontMetrics().elidedText(line, Qt::ElideRight, 480));
    detail->setToolTip(plainToolTip(line));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // Null for the default warehouse, whose card then has no button.
    if (QWidget* action = buildWarehouseActionButton(w)) row->addWidget(action);
    card->setCursor(Qt::PointingHandCursor);
    // eventFilter recognises a card by this property and takes from it the id to open; without it
    // a click on the card would do nothing.
    card->setProperty("warehouseId", w.id);
    card->installEventFilter(this);
    return card;
}

// Compares the whole code with the one derived from this warehouse's id, so a typed code that
// merely begins with the prefix is still shown in full.
QString WarehouseManagementPage::shownCode(const db::Warehouse& w)
{
    // The built-in warehouse's code carries its own id to stay unique across
    // devices; the id says nothing to a person, the built-in name does.
    return w.code == WarehouseQueries::defaultCodeFor(w.id) ? QString::fromLatin1(WarehouseQueries::kDefaultCodePrefix)
                                                            : w.code;
}

// Opens a warehouse when the left button is released on its card. Labels pass mouse events up to
// the card, so a click on the name counts too, while the action button keeps its own clicks.
bool WarehouseManagementPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A widget without the property yields an empty string, and its event goes on to the base
        // class.
        const QString id = watched->property("warehouseId").toString();
        if (!id.isEmpty()) {
            (void)openWarehouse(id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shows the details of one warehouse from the last loaded list. Returns null when the id is not in
// it, else the open dialog.
QDialog* WarehouseManagementPage::openWarehouse(const QString& id)
{
    const auto found = std::find_if(warehouses_.begin(), warehouses_.end(), [&](const db::Warehouse& w) { return w.id == id; });
    if (found == warehouses_.end()) return nullptr;
    // Points into warehouses_ and would dangle after a reload, so nothing between here and the
    // return may load the list again.
    const db::Warehouse& w = *found;
    qint64 products = 0;
    qint64 units = 0;
    // Stock is an extra here: if it cannot be read, the error is logged and the dialog still opens
    // with the other rows.
    try {
        for (const qint64 figure : WarehouseStockService(db_).getProductsByWarehouse(id)) {
            // Each figure is the stock of one product, and a zero does not count as a product. A
            // negative one does, and lowers the units: 5, 0 and -2 give 2 products and 3 units.
            if (figure == 0) continue;
            ++products;
            units += figure;
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading warehouse stock"), error);
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("warehouseDetails"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(w.name);
    auto* form = new QFormLayout(dialog);
    // An empty value is shown as a dash, so a missing address or manager still has its row.
    const auto add = [&](const QString& label, const QString& value) {
        auto* shown = new QLabel(value.isEmpty() ? QStringLiteral("\u2014") : value, dialog);
        // Built from the translated label, so the object name differs between the languages.
        shown->setObjectName(QStringLiteral("warehouseDetail_") + label);
        shown->setTextFormat(Qt::PlainText);  // typed values, never markup
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, shown);
    };
    add(warehouseText("Name", "الاسم"), w.name);
    add(warehouseText("Code", "الرمز"), shownCode(w));
    add(warehouseText("Address", "العنوان"), w.address.value_or(QString()));
    add(warehouseText("Manager", "المدير"), w.managerName.value_or(QString()));
    add(warehouseText("Status", "الحالة"), (w.isActive ? warehouseText("Active", "نشط") : warehouseText("Inactive", "غير نشط")) +
                                      (w.isDefault ? warehouseText(" \u2022 Orders WH", " \u2022 مستودع الطلبات") : QString()));
    add(warehouseText("Stock", "المخزون"),
        warehouseText("%1 products, %2 units", "%1 منتجات، %2 وحدات").arg(products).arg(units));
    auto* close = new QPushButton(warehouseText("Close", "إغلاق"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    form->addRow(close);
    // Does not block. The dialog deletes itself on closing, so the returned pointer must not be
    // used after that.
    dialog->open();
    return dialog;
}

// Picks the control by state: none for the default warehouse, a single activate button for an
// inactive one, a menu for an active one.
QWidget* WarehouseManagementPage::buildWarehouseActionButton(const db::Warehouse& w)
{
    // With no control here, the default warehouse cannot be deactivated from its card; another one
    // has to be made the default first.
    if (w.isDefault) return nullptr;
    QPointer<WarehouseManagementPage> self(this);
    // A copy for the handlers, since `w` belongs to the list that the next load replaces.
    const QString id = w.id;
    auto* button = new QToolButton;
    button->setFixedSize(34, 34);
    if (!w.isActive) {
        button->setObjectName(QStringLiteral("activate_") + id);
        button->setToolTip(warehouseText("Activate", "تفعيل"));
        button->setIcon(MaterialIcons::icon(0xe037, Qt::white, 20));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 17px; border: none; }").arg(kGreen.name()));
        // The flag passed is the present state, not the wanted one; toggleActive inverts it.
        connect(button, &QToolButton::clicked, this, [self, id] {
            if (self) self->toggleActive(id, false);
        });
        return button;
    }
    button->setObjectName(QStringLiteral("actions_") + id);
    button->setToolTip(warehouseText("Actions", "إجراءات"));
    button->setIcon(MaterialIcons::icon(0xe5d4, appColors().textSecondary, 20));
    // The dots say a menu opens; the toolkit's arrow beside them stood out of the circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 17px; border: none; }"
                                         " QToolButton::menu-indicator { image: none; width: 0px; }")
                              .arg(appColors().surfaceVariant.name()));
    // A click opens the menu directly, so this button needs no clicked handler.
    button->setPopupMode(QToolButton::InstantPopup);
    // A child of the button, so it is destroyed with the card. That is why a reload from outside
    // waits while it is open.
    auto* menu = new QMenu(button);
    // Offered in this branch only, so the page does not propose an inactive warehouse as the
    // default.
    QAction* star = menu->addAction(MaterialIcons::icon(0xe838, appColors().amber, 18), warehouseText("Set as Orders WH", "تعيين كمستودع الطلبات"));
    star->setData(QStringLiteral("set_default"));
    QAction* pause = menu->addAction(MaterialIcons::icon(0xe034, kRed, 18), warehouseText("Deactivate", "إلغاء التفعيل"));
    pause->setData(QStringLiteral("deactivate"));
    connect(star, &QAction::triggered, this, [self, id] {
        if (self) self->setAsDefault(id);
    });
    connect(pause, &QAction::triggered, this, [self, id] {
        if (self) self->toggleActive(id, true);
    });
    button->setMenu(menu);
    return button;
}

void WarehouseManagementPage::showCreateWarehouseDialog()
{
    // The prompt runs an event loop of its own, in which the page may be destroyed, so the
    // callback checks for it before using it.
    QPointer<WarehouseManagementPage> self(this);
    createPrompt_(this, [self](CreateWarehouseDialog& dialog) {
        if (self) self->createFromDialog(dialog);
    });
}

// Fills in a complete new row from the typed values. It starts active and not default; making it
// the default is a separate step through setAsDefault.
void WarehouseManagementPage::createFromDialog(const CreateWarehouseDialog& dialog)
{
    const auto v = dialog.values();
    // Taken once, so that createdAt and updatedAt are equal on a new row.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    db::WarehousesCompanion row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.name = v.name;
    row.code = v.code;
    // A field left blank is stored as null rather than as an empty string, and the same goes for
    // the manager below.
    row.address = v.address.isEmpty() ? std::optional<QString>() : std::optional<QString>(v.address);
    row.managerName = v.managerName.isEmpty() ? std::optional<QString>() : std::optional<QString>(v.managerName);
    row.isActive = true;
    row.isDefault = false;
    row.createdAt = now;
    row.updatedAt = now;
    try {
        WarehouseService(db_).createWarehouse(row);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating warehouse"), error);
        return showError(warehouseText("Failed to create warehouse: ", "تعذر إنشاء المستودع: ") + errorText(error));
    }
    showSuccess(warehouseText("Warehouse created successfully", "تم إنشاء المستودع بنجاح"));
    loadWarehouses();
}

// `isActive` is the state before the change: true writes false and reports "deactivated", false
// writes true and reports "activated".
void WarehouseManagementPage::toggleActive(const QString& id, bool isActive)
{
    // Only the id, the flag and the time of change are filled in; the name, code and other columns
    // are left unset.
    db::WarehousesCompanion change;
    change.id = id;
    change.isActive = !isActive;
    change.updatedAt = sql::DateTime::currentDateTime();
    try {
        WarehouseService(db_).updateWarehouse(change);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error toggling warehouse active status"), error);
        return showError(warehouseText("Failed to update warehouse: ", "تعذر تحديث المستودع: ") + errorText(error));
    }
    showSuccess(isActive ? warehouseText("Warehouse deactivated", "تم إلغاء تفعيل المستودع")
                         : warehouseText("Warehouse activated", "تم تفعيل المستودع"));
    loadWarehouses();
}

void WarehouseManagementPage::setAsDefault(const QString& id)
{
    try {
        WarehouseService(db_).setDefaultWarehouse(id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error setting default warehouse"), error);
        const QString text = errorText(error);
        // The reason is recognised by the word "inactive" in the exception's text, in lower case.
        // If the service words it differently, the general message with the raw text appears
        // instead.
        return showError(text.contains(QLatin1String("inactive"))
                             ? warehouseText("Cannot set inactive warehouse as default. Please activate it first.", "لا يمكن تعيين مستودع غير نشط كافتراضي. يرجى تفعيله أولاً.")
                             : warehouseText("Failed to set default warehouse: ", "تعذر تعيين المستودع الافتراضي: ") + text);
    }
    showSuccess(warehouseText("Default warehouse updated", "تم تحديث المستودع الافتراضي"));
    // Taken before the reload and tested after it. The callback comes last, once the page has read
    // the list again, and nothing uses the page after it.
    QPointer<WarehouseManagementPage> self(this);
    loadWarehouses();
    if (self && onWarehousesChanged_) onWarehousesChanged_();
}

QString WarehouseManagementPage::badgeText() const { return badge_->text(); }

bool WarehouseManagementPage::showsEmptyState() const { return body_->currentIndex() == kManagementEmpty; }

// Keeps the message in lastMessage_ besides showing it, as showSuccess does.
void WarehouseManagementPage::showError(const QString& message)
{
    lastMessage_ = message;
    EnhancedSnackBar::showError(this, message);
}

void WarehouseManagementPage::showSuccess(const QString& message)
{
    // Recorded at once, while the snack bar is given the connection's whenDurable() to time its
    // own appearance.
    lastMessage_ = message;
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), message);
}

}  // namespace orvo

#include "moc_warehouse_management_page.cpp"
