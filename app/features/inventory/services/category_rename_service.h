// Renames a category, or a subcategory within one category, on every product
// that carries it (archived ones too), and moves the category's attribute
// assignments with it, all in one transaction. Renaming onto a name in use
// merges the two. Names are trimmed; an empty or unchanged name writes
// nothing. Failures reach the caller. Used on the database's thread.
#pragma once

#include <QString>

namespace orvo {

class AppDatabase;

class CategoryRenameService {
public:
    explicit CategoryRenameService(AppDatabase& db) : db_(db) {}

    // Products renamed; 0 when nothing was to be written.
    int renameCategory(const QString& oldName, const QString& newName);
    int renameSubcategory(const QString& category, const QString& oldName, const QString& newName);

private:
    AppDatabase& db_;
};

}  // namespace orvo
