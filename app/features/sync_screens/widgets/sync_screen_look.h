// The small pieces the sync dialogs, button and page share: their icons, an
// icon label, a bordered box, an information box and the button styles, all
// drawn from the theme on screen. Stateless; UI thread.
#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace orvo {

struct SyncIcons {
    static constexpr char16_t warning = 0xe002;
    static constexpr char16_t person = 0xe7fd;
    static constexpr char16_t cloud = 0xe2bd;
    static constexpr char16_t alternateEmail = 0xe0e6;
    static constexpr char16_t inventory = 0xe179;
    static constexpr char16_t qrCode = 0xef6b;
    static constexpr char16_t label = 0xe892;
    static constexpr char16_t sync = 0xe627;
    static constexpr char16_t autorenew = 0xe863;
    static constexpr char16_t importExport = 0xe0c3;
    static constexpr char16_t people = 0xe7fb;
    static constexpr char16_t upload = 0xf09b;
    static constexpr char16_t download = 0xf090;
    static constexpr char16_t star = 0xe838;
    static constexpr char16_t info = 0xe88e;
    static constexpr char16_t checkCircle = 0xe86c;
    static constexpr char16_t check = 0xe5ca;
};

class SyncScreenLook {
public:
    [[nodiscard]] static QLabel* iconLabel(char16_t icon, const QColor& color, int size, QWidget* parent);
    // A rounded box with a thin border and a faint tint of `accent`.
    [[nodiscard]] static QFrame* box(const QString& objectName, const QColor& accent, QWidget* parent);
    // An info icon before a wrapped text, on a tinted box.
    [[nodiscard]] static QFrame* infoBox(const QString& text, QWidget* parent);
    static void styleFilled(QPushButton* button);
    static void styleOutlined(QPushButton* button);
    static void styleText(QPushButton* button);
};

}  // namespace orvo
