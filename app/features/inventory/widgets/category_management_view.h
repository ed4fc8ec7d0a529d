// The catalogue's categories: a table of every category with its product and
// subcategory counts, subcategories loaded on first expansion, a search, and
// renaming a category or one subcategory in place (onto an existing name it
// merges). Categories are the names products carry; a rename rewrites them and
// tells the owner. UI thread; owned by the inventory page.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvo {

class AppDatabase;

struct SubcategoryInfo {
    QString subcategoryName;
    int productCount = 0;
};

struct CategoryInfo {
    QString categoryName;
    int productCount = 0;
    int subcategoryCount = 0;
    std::vector<SubcategoryInfo> subcategories;  // loaded on first expansion
    bool isExpanded = false;
};

class CategoryManagementView : public QWidget {
    Q_OBJECT
public:
    CategoryManagementView(AppDatabase& db, std::function<void()> onCategoriesChanged, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<CategoryInfo>& categories() const { return categories_; }
    [[nodiscard]] QTreeWidget* tree() const { return tree_; }
    [[nodiscard]] QLineEdit* search() const { return search_; }
    // The inline name field while a row is edited, else null.
    [[nodiscard]] QLineEdit* editField() const { return editField_; }

    void loadCategories();
    void toggleExpand(const QString& category);
    void startEditingCategory(const QString& category);
    void startEditingSubcategory(const QString& category, const QString& subcategory);
    void cancelEditing();
    // Saves whichever row is being edited.
    void saveEditing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Below 700 wide: a shorter hint, a narrower search box and a smaller title.
    void applyWidth(int width);
    void loadSubcategories(CategoryInfo& category);
    void rebuild();
    [[nodiscard]] bool matches(const CategoryInfo& category) const;
    void addCategoryRow(const CategoryInfo& category);
    void addSubcategoryRow(QTreeWidgetItem* parent, const CategoryInfo& category, const SubcategoryInfo& sub);
    void setActions(QTreeWidgetItem* item, bool editing, std::function<void()> rename);
    void setEditField(QTreeWidgetItem* item, const QString& text);
    void renameFailed(const QString& prefix, const std::exception& error);

    AppDatabase& db_;
    std::function<void()> onCategoriesChanged_;
    std::vector<CategoryInfo> categories_;
    std::optional<QString> editingCategory_;
    // The subcategory as its (category, subcategory) pair: names may hold any character.
    std::optional<std::pair<QString, QString>> editingSubcategory_;
    QString editText_;

    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QLineEdit* editField_ = nullptr;
};

}  // namespace orvo
