// Factories of the pages that other parts of the program provide, filled at
// start-up so the root view and the main window never include the features:
// named routes (the main window's home page, the chat screen) and the main
// window's logical pages, each with its factory, label and icon. UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace orvo {

class HomeController;

// A page of the main window, shown by its logical key ("sales", "settings").
struct LogicalPage {
    // Makes the page; it is made once per pane and kept while the pane shows that key.
    std::function<QWidget*(HomeController& home)> factory;
    // Navigation label and Material icon; empty or 0 takes the main window's own.
    QString label;
    char16_t icon = 0;
};

class PageRegistry {
public:
    using Factory = std::function<QWidget*(const QVariantMap& arguments)>;

    static constexpr char kHome[] = "/home";
    static constexpr char kChat[] = "/chat";

    static void registerPage(const QString& route, Factory factory);
    static void unregisterPage(const QString& route);
    [[nodiscard]] static bool has(const QString& route);
    // The page, or nullptr when nothing is registered for the route.
    [[nodiscard]] static QWidget* create(const QString& route, const QVariantMap& arguments = {});

    // A later registration of the same key replaces the earlier one.
    static void registerLogicalPage(const QString& key, LogicalPage page);
    static void unregisterLogicalPage(const QString& key);
    [[nodiscard]] static std::optional<LogicalPage> logicalPage(const QString& key);
    [[nodiscard]] static QStringList logicalPageKeys();

    // Whether a subscription is due for invoicing, for the dot on the
    // Services entry: the recurring module's answer, set at start-up. False
    // while none is set; an empty function removes it.
    static void setDueSubscriptionsProbe(std::function<bool()> probe);
    [[nodiscard]] static bool hasDueSubscriptions();
};

}  // namespace orvo
