/*
 * Turns the arguments of either constructor into one options object for the base class, which does
 * all the rest. The first form passes a fixed map of tab counts; the second passes a function that
 * is asked again at redraws, along with the links to the till and the order display. Both leave
 * embedded at false, so the screen takes its full-page form.
 */
#include "app/features/restaurant/pages/tables_management_page.h"

namespace orvo {

namespace {

TablesManagementOptions pageOptions(QHash<QString, int> counts)
{
    TablesManagementOptions options;
    options.openTabCounts = std::move(counts);
    return options;
}

// onAddItems stays unset on purpose of the route taken: runAction then loads the invoice and hands
// it to openInTill.
TablesManagementOptions tillLinkedOptions(std::function<QHash<QString, int>()> counts,
                                          std::function<void(const QString&, const Invoice&)> openInTill,
                                          std::function<void(QWidget*)> openOrderDisplay)
{
    TablesManagementOptions options;
    options.openTabCountsSource = std::move(counts);
    options.openInTill = std::move(openInTill);
    options.openOrderDisplay = std::move(openOrderDisplay);
    return options;
}

}  // namespace

TablesManagementPage::TablesManagementPage(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                           QHash<QString, int> openTabCounts, QWidget* parent)
    : TablesManagementContent(db, settings, pageOptions(std::move(openTabCounts)), parent)
{
}

// The options are built by a free function because the base class needs them before any member of
// this class exists.
TablesManagementPage::TablesManagementPage(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                           std::function<QHash<QString, int>()> openTabCounts,
                                           std::function<void(const QString&, const Invoice&)> openInTill,
                                           std::function<void(QWidget*)> openOrderDisplay, QWidget* parent)
    : TablesManagementContent(db, settings,
                              tillLinkedOptions(std::move(openTabCounts), std::move(openInTill),
                                                std::move(openOrderDisplay)),
                              parent)
{
}

}  // namespace orvo

#include "moc_tables_management_page.cpp"
