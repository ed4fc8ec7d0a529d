/*
 * Lists product categories with their counts in a tree, and lets the user search, expand and
 * rename them in place. categories_ holds the loaded data, and the editing members say which row
 * is being renamed and with what text; rebuild() throws the rows away and makes them again from
 * both. Every user action therefore changes that state first and then rebuilds, and nothing may
 * hold on to a row or its widgets across a rebuild. Signals from widgets inside the tree are
 * queued for the same reason. A rename goes to CategoryRenameService, after which the owner is
 * notified and the affected data is read again.
 */
#include "app/features/inventory/widgets/category_management_view.h"

#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/features/inventory/services/category_rename_service.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The order matches the header labels and the column count of 4 set in the constructor; a new
// column has to be added in all three places.
enum Column { nameColumn, productsColumn, subcategoriesColumn, actionColumn };

// Drawn symbols of the icon font, never typed characters.
constexpr char16_t kCategoryFolderIcon = 0xe2c7, kCategorySubfolderArrowIcon = 0xe5da, kCategoryLabelIcon = 0xe892, kCategoryRenameIcon = 0xe3c9,
                   kCategoryCancelIcon = 0xe5cd, kCategorySaveIcon = 0xe5ca, kCategoryRefreshIcon = 0xe5d5, kCategorySearchIcon = 0xe8b6;

// The tip doubles as the accessible name, since the button shows only a symbol.
QToolButton* rowButton(char16_t glyph, const QColor& colour, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(glyph, colour, 18));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

// A row's mark, one size for both kinds so the names line up: a category's
// folder at the mark's end; a subcategory's arrow into a subfolder, then its label.
constexpr QSize kRowMarkSize(36, 18);

// Draws two symbols side by side on one transparent 36 by 18 pixmap. The lead is 16 high and
// starts at y 1 to sit centred; the main symbol takes the right half from x 18. A lead of 0 leaves
// the left half blank, which keeps category names in line with subcategory names.
QIcon rowMark(char16_t lead, char16_t glyph, const QColor& leadColour, const QColor& colour)
{
    QPixmap both(kRowMarkSize);
    both.fill(Qt::transparent);
    QPainter p(&both);
    if (lead) p.drawPixmap(0, 1, MaterialIcons::icon(lead, leadColour, 16).pixmap(16, 16));
    p.drawPixmap(18, 0, MaterialIcons::icon(glyph, colour, 18).pixmap(18, 18));
    return QIcon(both);
}

}  // namespace

// Builds the header, the three pages and their connections, then loads. loadCategories() comes
// last because its rebuild uses count_, tree_, noMatch_ and stack_.
CategoryManagementView::CategoryManagementView(AppDatabase& db, std::function<void()> onCategoriesChanged,
                                               QWidget* parent)
    : QWidget(parent), db_(db), onCategoriesChanged_(std::move(onCategoriesChanged))
{
    setObjectName(QStringLiteral("category_management_view"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Categories"), this);
    title->setObjectName(QStringLiteral("category_title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title_ = title;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("category_count"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("category_search"));
    search_->setClearButtonEnabled(true);
    // Each keystroke rebuilds the rows from the loaded data; nothing is read from the database.
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    auto* searchMark = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    auto* refresh = rowButton(kCategoryRefreshIcon, AppTheme::current().scheme.onSurface, QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("category_refresh"));
    // The count in a small badge, the refresh symbol in a small bordered box, in the theme's colours.
    ThemeChange::follow(this, [this, searchMark, refresh] {
        const ThemeData& theme = AppTheme::current();
        QColor tint = theme.scheme.primary;
        tint.setAlpha(28);
        // The badge background is a nearly transparent tint, alpha 28 of 255, so its colour is
        // written with HexArgb; the plain name() would drop the alpha and give a solid badge.
        count_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 8px; "
                                             "font-weight: 600; }")
                                  .arg(tint.name(QColor::HexArgb), theme.scheme.primary.name()));
        searchMark->setIcon(MaterialIcons::icon(kCategorySearchIcon, theme.colors.textSecondary, 18));
        refresh->setIcon(MaterialIcons::icon(kCategoryRefreshIcon, theme.scheme.onSurface, 18));
        refresh->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 6px; padding: 4px; }")
                                   .arg(theme.colors.border.name()));
    });
    connect(refresh, &QToolButton::clicked, this, &CategoryManagementView::loadCategories);
    header->addWidget(title);
    header->addWidget(count_, 0, Qt::AlignVCenter);
    header->addStretch();
    header->addWidget(search_);
    header->addStretch();
    header->addWidget(refresh);
    column->addLayout(header);
    // Needs title_ and search_ to exist, and gives them their first size before any resize event.
    applyWidth(width());

    stack_ = new QStackedWidget(this);
    auto* empty = new QWidget(stack_);
    empty->setObjectName(QStringLiteral("category_empty_state"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(MaterialIcons::pixmap(0xe574, AppTheme::current().colors.textSecondary, 64, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto* emptyText = new QLabel(QStringLiteral("No categories found\nCategories are created when you add products"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    tree_ = new QTreeWidget(stack_);
    tree_->setObjectName(QStringLiteral("category_tree"));
    tree_->setColumnCount(4);
    tree_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Products"), QStringLiteral("Subcategories"),
                            QString()});
    tree_->header()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    tree_->header()->setStretchLastSection(false);
    tree_->setRootIsDecorated(true);
    // The tree's own icon size is smaller than these double-width marks and would shrink them.
    tree_->setIconSize(kRowMarkSize);
    // Queued: a toggle rebuilds the rows that emit these.
    connect(
        tree_, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* item) {
            // Only top-level rows expand. Their key is the category name stored under UserRole,
            // which subcategory rows do not set.
            if (!item->parent()) toggleExpand(item->data(nameColumn, Qt::UserRole).toString());
        },
        Qt::QueuedConnection);
    // Handles the tree's own expand arrow, which changes the item without touching categories_.
    // Only a difference between the two calls toggleExpand(), so the setExpanded() in
    // addCategoryRow(), which sets the item to the stored value, does not start a loop. The call
    // waits for the event loop because it deletes the item that is still emitting, and it carries
    // the name, not the item.
    auto followIndicator = [this](QTreeWidgetItem* item) {
        if (item->parent()) return;
        const QString name = item->data(nameColumn, Qt::UserRole).toString();
        for (const auto& c : categories_)
            if (c.categoryName == name && c.isExpanded != item->isExpanded())
                QTimer::singleShot(0, this, [this, name] { toggleExpand(name); });
    };
    connect(tree_, &QTreeWidget::itemExpanded, this, followIndicator);
    connect(tree_, &QTreeWidget::itemCollapsed, this, followIndicator);
    noMatch_ = new QLabel(stack_);
    noMatch_->setAlignment(Qt::AlignCenter);
    // The order of these pages is their index in rebuild(): 0 for no categories, 1 for the tree, 2
    // for a search without matches.
    stack_->addWidget(empty);
    stack_->addWidget(tree_);
    stack_->addWidget(noMatch_);
    column->addWidget(stack_, 1);
    loadCategories();
}

void CategoryManagementView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth(width());
}

// Below 700 the view is narrow: 699 gives a 160 wide search field and a title at 1.05 times the
// view's font, 700 gives 240 and 1.2 times.
void CategoryManagementView::applyWidth(int width)
{
    const bool narrow = width < 700;
    search_->setPlaceholderText(narrow ? QStringLiteral("Search") : QStringLiteral("Search categories..."));
    search_->setFixedWidth(narrow ? 160 : 240);
    QFont font = title_->font();
    // Sized from the view's own font, not the title's: this runs at every resize.
    const QFont sized = AppFonts::scaled(QWidget::font(), narrow ? 1.05 : 1.2);
    // pixelSize() is -1 for a font set in points, so the size is carried over in whichever unit
    // the font uses.
    if (sized.pixelSize() > 0) font.setPixelSize(sized.pixelSize());
    else font.setPointSizeF(sized.pointSizeF());
    title_->setFont(font);
}

// Also the refresh button's action. The new entries start collapsed and without subcategories, so
// expanded rows close and their subcategories are read again on the next expansion. A rename in
// progress is kept, because the editing members are not touched.
void CategoryManagementView::loadCategories()
{
    try {
        // Filled apart from categories_ and moved in at the end, so an error halfway leaves the
        // previous list on screen.
        std::vector<CategoryInfo> loaded;
        for (const QVariantMap& row : DataService(db_).catalogue().getCategoriesWithCounts())
            loaded.push_back({row.value(QStringLiteral("categoryName")).toString(),
                              row.value(QStringLiteral("productCount")).toInt(),
                              row.value(QStringLiteral("subcategoryCount")).toInt(), {}, false});
        categories_ = std::move(loaded);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading categories"), error);
    }
    rebuild();
}

// On an error the category keeps the subcategories it had, and the error is only logged. The
// caller does the rebuild.
void CategoryManagementView::loadSubcategories(CategoryInfo& category)
{
    try {
        std::vector<SubcategoryInfo> subs;
        for (const QVariantMap& row : DataService(db_).catalogue().getSubcategoriesWithCounts(category.categoryName))
            subs.push_back({row.value(QStringLiteral("subcategoryName")).toString(),
                            row.value(QStringLiteral("productCount")).toInt()});
        category.subcategories = std::move(subs);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading subcategories"), error);
    }
}

void CategoryManagementView::toggleExpand(const QString& name)
{
    for (CategoryInfo& c : categories_) {
        // A category without subcategories cannot be expanded; clicking it only redraws the rows.
        if (c.categoryName != name || c.subcategoryCount <= 0) continue;
        // Subcategories are read at the first expansion and kept after that. If the read failed
        // the list is still empty, so collapsing and expanding again retries it.
        if (!c.isExpanded && c.subcategories.empty()) loadSubcategories(c);
        c.isExpanded = !c.isExpanded;
        break;
    }
    rebuild();
}

// Case is ignored on both sides, and an empty query matches everything. A category whose
// subcategories have not been loaded is judged by its own name alone.
bool CategoryManagementView::matches(const CategoryInfo& category) const
{
    const QString query = search_->text().toLower();
    if (query.isEmpty() || category.categoryName.toLower().contains(query)) return true;
    for (const auto& s : category.subcategories)
        if (s.subcategoryName.toLower().contains(query)) return true;
    return false;
}

void CategoryManagementView::rebuild()
{
    // The field belongs to a row that clear() is about to remove, so the pointer is dropped first;
    // setEditField() sets it again if the edited row is still shown.
    editField_ = nullptr;
    tree_->clear();
    int shown = 0;
    for (const CategoryInfo& c : categories_) {
        if (!matches(c)) continue;
        ++shown;
        addCategoryRow(c);
    }
    // The badge counts the rows that pass the search, not all categories: 12 loaded and 3 matching
    // shows 3.
    count_->setText(QString::number(shown));
    noMatch_->setText(QStringLiteral("No categories match \"%1\"").arg(search_->text()));
    // An empty catalogue wins over an empty search, so the "no match" page appears only when there
    // are categories to search.
    stack_->setCurrentIndex(categories_.empty() ? 0 : shown == 0 ? 2 : 1);
    tree_->resizeColumnToContents(productsColumn);
    tree_->resizeColumnToContents(subcategoriesColumn);
}

void CategoryManagementView::addCategoryRow(const CategoryInfo& c)
{
    auto* item = new QTreeWidgetItem(tree_);
    // The click and expand handlers read the name from here, not from the visible text.
    item->setData(nameColumn, Qt::UserRole, c.categoryName);
    const ThemeData& theme = AppTheme::current();
    item->setText(nameColumn, c.categoryName);
    item->setIcon(nameColumn, rowMark(0, kCategoryFolderIcon, QColor(), theme.scheme.primary));
    // The name in the text colour, a little bolder; the counts in the muted grey.
    QFont medium = tree_->font();
    medium.setWeight(QFont::Medium);
    item->setFont(nameColumn, medium);
    item->setForeground(nameColumn, theme.scheme.onSurface);
    item->setForeground(productsColumn, theme.colors.textSecondary);
    item->setForeground(subcategoriesColumn, theme.colors.textSecondary);
    item->setText(productsColumn, QString::number(c.productCount));
    item->setText(subcategoriesColumn, QString::number(c.subcategoryCount));
    item->setTextAlignment(productsColumn, Qt::AlignCenter);
    item->setTextAlignment(subcategoriesColumn, Qt::AlignCenter);
    // Subcategories are not loaded yet for a row never opened, so the tree would see no children
    // and draw no arrow; the count decides instead.
    item->setChildIndicatorPolicy(c.subcategoryCount > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicator);
    const bool editing = editingCategory_ == c.categoryName;
    const QString name = c.categoryName;
    setActions(item, editing, [this, name] { startEditingCategory(name); });
    // editText_ holds what has been typed so far, so a rebuild in the middle of a rename, say from
    // a search, brings the text back.
    if (editing) setEditField(item, editText_);
    if (c.isExpanded)
        for (const SubcategoryInfo& s : c.subcategories) addSubcategoryRow(item, c, s);
    item->setExpanded(c.isExpanded);
}

void CategoryManagementView::addSubcategoryRow(QTreeWidgetItem* parent, const CategoryInfo& c,
                                               const SubcategoryInfo& s)
{
    auto* item = new QTreeWidgetItem(parent);
    const QColor muted = AppTheme::current().colors.textSecondary;
    item->setText(nameColumn, s.subcategoryName);
    item->setIcon(nameColumn, rowMark(kCategorySubfolderArrowIcon, kCategoryLabelIcon, muted, muted));
    item->setForeground(nameColumn, AppTheme::current().scheme.onSurface);
    item->setForeground(productsColumn, muted);
    item->setText(productsColumn, QString::number(s.productCount));
    item->setTextAlignment(productsColumn, Qt::AlignCenter);
    item->setBackground(nameColumn, AppTheme::current().colors.surfaceVariant);
    // A subcategory is identified together with its category, since the same name can occur under
    // two categories and only one row may turn into a field.
    const auto key = std::make_pair(c.categoryName, s.subcategoryName);
    const bool editing = editingSubcategory_ == key;
    setActions(item, editing, [this, key] { startEditingSubcategory(key.first, key.second); });
    if (editing) setEditField(item, editText_);
}

// Puts one button in the last column: cancel on the row being edited, where the rename action goes
// unused, and rename on the others. The item must already be in the tree, as setItemWidget()
// places the button by the item's position.
void CategoryManagementView::setActions(QTreeWidgetItem* item, bool editing, std::function<void()> rename)
{
    const QColor ink = AppTheme::current().colors.textSecondary;
    QToolButton* button = editing ? rowButton(kCategoryCancelIcon, ink, QStringLiteral("Cancel"), tree_)
                                  : rowButton(kCategoryRenameIcon, ink, QStringLiteral("Rename"), tree_);
    button->setObjectName(editing ? QStringLiteral("category_cancel") : QStringLiteral("category_rename"));
    // Queued: the button is rebuilt by what it starts.
    if (editing) {
        connect(button, &QToolButton::clicked, this, &CategoryManagementView::cancelEditing, Qt::QueuedConnection);
    } else {
        connect(button, &QToolButton::clicked, this, std::move(rename), Qt::QueuedConnection);
    }
    // The tree owns the button from here and removes it with the row.
    tree_->setItemWidget(item, actionColumn, button);
}

// Lays a text field and a save button over the name cell and keeps editText_ in step with the
// typing. saveEditing() reads that text, not the field.
void CategoryManagementView::setEditField(QTreeWidgetItem* item, const QString& text)
{
    auto* box = new QWidget(tree_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    editField_ = new QLineEdit(text, box);
    editField_->setObjectName(QStringLiteral("category_edit_field"));
    connect(editField_, &QLineEdit::textEdited, this, [this](const QString& t) { editText_ = t; });
    // Queued, because saving can rebuild the tree and so remove the field that is emitting.
    connect(editField_, &QLineEdit::returnPressed, this, &CategoryManagementView::saveEditing, Qt::QueuedConnection);
    auto* save = rowButton(kCategorySaveIcon, AppTheme::current().scheme.primary, QStringLiteral("Save"), box);
    save->setObjectName(QStringLiteral("category_save"));
    connect(save, &QToolButton::clicked, this, &CategoryManagementView::saveEditing, Qt::QueuedConnection);
    row->addWidget(editField_, 1);
    row->addWidget(save);
    tree_->setItemWidget(item, nameColumn, box);
    // A rebuild within the 50 ms can delete the field, so the timer holds a guarded pointer and
    // does nothing once it is null.
    const QPointer<QLineEdit> field(editField_);
    QTimer::singleShot(50, this, [field] {
        if (!field) return;
        field->setFocus();
        field->selectAll();
    });
}

// At most one of editingCategory_ and editingSubcategory_ is set. Starting one clears the other,
// so an unfinished rename elsewhere is dropped without saving.
void CategoryManagementView::startEditingCategory(const QString& category)
{
    editingCategory_ = category;
    editingSubcategory_.reset();
    editText_ = category;
    rebuild();
}

void CategoryManagementView::startEditingSubcategory(const QString& category, const QString& subcategory)
{
    editingCategory_.reset();
    editingSubcategory_ = std::make_pair(category, subcategory);
    editText_ = subcategory;
    rebuild();
}

// The common end of a rename, used after a successful save as well as on cancel; it clears all
// editing state and redraws.
void CategoryManagementView::cancelEditing()
{
    editingCategory_.reset();
    editingSubcategory_.reset();
    editText_.clear();
    rebuild();
}

// Leaves the editing state and the rows alone, so the field stays open with the typed text for
// another try.
void CategoryManagementView::renameFailed(const QString& prefix, const std::exception& error)
{
    AppLogger::e(prefix, error);
    EnhancedSnackBar::showError(this, prefix + QString::fromUtf8(error.what()));
}

// Works from the editing members, so it does not need the field to exist. A second queued save,
// for instance from Enter and the button together, finds both members empty and stops.
void CategoryManagementView::saveEditing()
{
    const QString name = editText_.trimmed();
    if (editingCategory_) {
        const QString old = *editingCategory_;
        // An empty or unchanged name counts as a cancel and writes nothing. Spaces around the name
        // are trimmed first, so "Drinks " over "Drinks" is unchanged.
        if (name.isEmpty() || name == old) return cancelEditing();
        try {
            (void)CategoryRenameService(db_).renameCategory(old, name);
        } catch (const std::exception& error) {
            return renameFailed(QStringLiteral("Failed to rename category: "), error);
        }
        if (onCategoriesChanged_) onCategoriesChanged_();
        // The category name is the key of its entry, so the whole list is read again; the rows
        // come back collapsed.
        loadCategories();
        return cancelEditing();
    }
    if (!editingSubcategory_) return;
    // The pair is copied out, since cancelEditing() resets the member these names come from.
    const auto [category, old] = *editingSubcategory_;
    if (name.isEmpty() || name == old) return cancelEditing();
    try {
        (void)CategoryRenameService(db_).renameSubcategory(category, old, name);
    } catch (const std::exception& error) {
        return renameFailed(QStringLiteral("Failed to rename subcategory: "), error);
    }
    if (onCategoriesChanged_) onCategoriesChanged_();
    for (CategoryInfo& c : categories_) {
        if (c.categoryName != category) continue;
        // Only this category's subcategories are read again, so it stays expanded, as do the
        // others. The redraw comes from cancelEditing() below.
        loadSubcategories(c);
        break;
    }
    cancelEditing();
}

}  // namespace orvo

#include "moc_category_management_view.cpp"
