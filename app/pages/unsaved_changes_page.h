// What a page of the main window implements when it can hold edits that are
// not stored yet (the settings hub): the navigation asks it before the page
// is replaced, whichever menu, pane or profile entry asked. UI thread.
#pragma once

#include <functional>

class QWidget;

namespace orvo {

class UnsavedChangesPage {
public:
    virtual ~UnsavedChangesPage() = default;

    [[nodiscard]] virtual bool hasUnsavedChanges() const = 0;
    // Stores the edits; `done(true)` once stored, `done(false)` when the save failed
    // (the page shows why and keeps the edits).
    virtual void saveChanges(std::function<void(bool saved)> done) = 0;

    // The page itself when it is one, else nullptr.
    [[nodiscard]] static UnsavedChangesPage* of(QWidget* page);
};

}  // namespace orvo
