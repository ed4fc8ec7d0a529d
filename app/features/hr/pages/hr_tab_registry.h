// The whole structure of the people-management screen in one static table:
// seven categories, their tabs in order, each tab's page, add button, header
// controls and filter options. Built once on first use, never changed. UI thread.
#pragma once

#include "app/features/hr/pages/hr_page_values.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppLocalizations;
class HrTabPage;
struct HrServiceContext;

// A text in both languages; a text with one language reads the same in both.
struct HrText {
    QString english;
    QString arabic;
    [[nodiscard]] QString in(const AppLocalizations& l) const;
};

struct HrFilterOption {
    QString value;
    HrText label;
};

inline constexpr char16_t kHrPlusIcon = 0xe145;         // add
inline constexpr char16_t kHrPersonAddIcon = 0xe7fe;    // person add
inline constexpr char16_t kHrBuildingAddIcon = 0xe729;  // add business
inline constexpr char16_t kHrUploadIcon = 0xe2c6;       // file upload

struct HrTabItem {
    // Makes the tab's page over the signed-in user's context; none means the
    // tab shows a placeholder.
    using Builder = std::function<HrTabPage*(const HrServiceContext&)>;

    HrText label;
    Builder builder;
    unsigned takes = takesNothing;
    std::optional<HrText> actionLabel;
    std::optional<QString> actionKey;
    // Material glyph of the add button: a plus unless the tab names another.
    char16_t actionIcon = kHrPlusIcon;
    bool showSearch = false;
    bool showFilter = false;
    bool showExport = false;
    bool showViewToggle = false;
    std::vector<HrFilterOption> filterOptions;
    std::optional<QString> defaultFilter;
    // Shown in place of a page when the tab has no page of its own.
    std::optional<HrText> fixedText;

    [[nodiscard]] std::optional<QString> getActionLabel(const AppLocalizations& l) const;
};

struct HrTabCategory {
    HrText label;
    QColor color;
    std::vector<HrTabItem> items;
};

[[nodiscard]] const std::vector<HrTabCategory>& hrTabCategories();

}  // namespace orvo
