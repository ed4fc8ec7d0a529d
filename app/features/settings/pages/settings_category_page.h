// What a page of the settings hub can implement so the hub can ask it about
// edits that are not stored yet, have it save and have it read its values
// again. The hub keeps every page it made for its whole life, so a search or
// a switch never destroys edits; a clean page reloads when it is shown again,
// a discarded one at once. A page that implements none of this is taken as
// always clean and made anew instead of reloaded. UI thread.
#pragma once

#include <Qt>

#include <functional>

class QWidget;

namespace orvo {

class LocaleService;
class SettingsHighlightNotifier;

class SettingsCategoryPage {
public:
    virtual ~SettingsCategoryPage() = default;

    [[nodiscard]] virtual bool hasUnsavedChanges() const { return false; }
    // Stores the edits, then `done(true)`; `done(false)` when storing failed
    // (the page has shown why and keeps the edits).
    virtual void saveSettings(std::function<void(bool saved)> done) { done(true); }
    // Reads the stored values again, dropping any edits.
    virtual void reload() {}
    // A view the page opened inside itself (0: its own settings), so the hub
    // can open it again on the page it makes anew for a language switch.
    [[nodiscard]] virtual int openedView() const { return 0; }
    virtual void openView(int view) { (void)view; }

    // The page itself when it implements this, else nullptr.
    [[nodiscard]] static SettingsCategoryPage* of(QWidget* page);
    // Right to left for Arabic unless left to right is forced; pages set it
    // themselves so they read the same made alone or inside the hub.
    [[nodiscard]] static Qt::LayoutDirection readingDirection(const LocaleService& locale);
};

// What the hub hands the page of a category when it makes it.
struct SettingsPageContext {
    SettingsHighlightNotifier* highlightNotifier = nullptr;
    // Marks the category as changed (its dot) and redraws the hub's header.
    std::function<void()> onSettingsChanged;
};

using SettingsPageFactory = std::function<QWidget*(const SettingsPageContext& context)>;

}  // namespace orvo
