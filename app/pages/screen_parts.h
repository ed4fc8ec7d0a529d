// Small builders the screens of several modules share: section titles,
// cards, chips, icon labels, avatars, and opening a page that another module
// provides through the page registry. UI thread.
#pragma once

#include "app/pages/page_registry.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPixmap;
class QWidget;

namespace orvo {

class ScreenParts {
public:
    // Bold title in the primary colour with a 3 px bar at its leading edge.
    [[nodiscard]] static QWidget* sectionTitle(const QString& title, QWidget* parent);
    // A rounded card with a border; `objectName` names it for style and tests.
    [[nodiscard]] static QFrame* card(QWidget* parent, const QString& objectName, const QColor& border = {},
                                      int borderWidth = 1);
    [[nodiscard]] static QLabel* chip(const QString& text, const QColor& color, QWidget* parent);
    // The chip's look, for a label of its own kind.
    [[nodiscard]] static QString chipStyle(const QColor& color);
    [[nodiscard]] static QLabel* icon(char16_t codePoint, const QColor& color, int size, QWidget* parent);
    // A round picture of `size` from image bytes, else the icon on a tint.
    [[nodiscard]] static QLabel* avatar(const std::optional<QByteArray>& image, char16_t fallbackIcon, int size,
                                        QWidget* parent, const QString& initials = {});
    // What `avatar` shows, for a label that is kept and updated in place.
    [[nodiscard]] static QPixmap avatarPixmap(const std::optional<QByteArray>& image, char16_t fallbackIcon, int size,
                                              const QString& initials = {});
    // Creates the page registered for `route` and pushes it on the navigator
    // around `from` (else the root one); false when the route's page made nothing.
    // `onPopped` runs when that page leaves the navigator.
    template <class Arguments>
    static bool openRoute(QWidget* from, RouteWith<Arguments> route, const Arguments& arguments,
                          std::function<void()> onPopped = {})
    {
        return openPage(from, PageRegistry::open(route, arguments), std::move(onPopped));
    }
    // Removes and deletes every item of the widget's layout.
    static void clearLayout(QWidget* widget);

private:
    static bool openPage(QWidget* from, QWidget* page, std::function<void()> onPopped);
};

}  // namespace orvo
