// Factories of the pages that later parts of the program provide (the main
// window's home page, the chat screen), filled at start-up so the root view
// never includes the features. UI thread.
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace orvo {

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
};

}  // namespace orvo
