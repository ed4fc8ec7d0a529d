// The message menu: the actions that apply to one message, then six reaction
// emoji, on a panel raised over the whole window beside the press. One menu
// is open in the whole program; opening another closes it first. A click
// outside the panel, Escape, or choosing anything closes it; an action runs
// only while the object it belongs to (the screen) still exists. When the
// window is too small for the panel it is pinned at (8, 8) and its entries
// scroll. UI thread.
#pragma once

#include "app/features/chat/widgets/chat_glyphs.h"

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QMenu;
class QPushButton;
class QWidgetAction;

namespace orvo {

enum class MessageMenuEntry { reply, copy, forward, star, info, select, report, deleteForMe };

struct MessageMenuSubject {
    QString text;  // the message's content; empty: no "Copy"
    bool own = false;
    bool starred = false;
};

// Empty actions are not offered; star, delete and react always are.
struct MessageMenuActions {
    std::function<void()> reply, forward, info, select, report;
    std::function<void()> toggleStar, deleteForMe;
    std::function<void(const QString& emoji)> react;
    std::function<void()> copied;  // after the text went to the clipboard
};

class MessageMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 240;
    static constexpr int entryHeight = 48;
    static constexpr int emojiRowHeight = 52;
    static constexpr int margin = 8;

    [[nodiscard]] static const QStringList& emoji();
    [[nodiscard]] static std::vector<MessageMenuEntry> entries(const MessageMenuSubject& subject,
                                                              const MessageMenuActions& actions);
    [[nodiscard]] static QString label(MessageMenuEntry entry, bool starred);
    // The theme's error colour, deepened where it would not read at 4.5:1 on
    // `background` (the light theme's red on the menu's surface read at 3.9:1).
    [[nodiscard]] static QColor warningColor(const QColor& background);
    [[nodiscard]] static int heightFor(int entryCount) { return entryCount * entryHeight + emojiRowHeight; }
    // A flat menu row: the icon, then the text, from the leading edge, both
    // in `color` (its accessible name is the text). A push button's own
    // icon and text alignment come out apart when laid right to left.
    [[nodiscard]] static QPushButton* iconRow(char16_t icon, const QString& text, const QColor& color, QWidget* parent);
    // An entry of `menu` drawn as an iconRow in the error colour: a menu's
    // style gives every item one text colour. Lit on hover and keyboard
    // focus like the menu's items; Return on it reaches the menu, which
    // triggers the action, and a click closes the menu and triggers it.
    [[nodiscard]] static QWidgetAction* warningEntry(QMenu* menu, char16_t icon, const QString& text);
    // The top left of a grouped bubble's one-entry delete popup (150 wide,
    // 56 high) in window coordinates: 56 above the bubble, centred on it,
    // kept inside the window.
    [[nodiscard]] static QPoint deletePopupPlace(QSize window, const QRectF& bubble);
    static constexpr int deletePopupWidth = 150;
    static constexpr char16_t deleteIcon = chat_glyphs::trash;
    // Where the panel goes on an overlay of `overlay` size: centred on the
    // bubble, above the press when it fits there, else below, else centred.
    // `keyboard`: height taken at the bottom. The result may be shorter than
    // `height` when the window is: the entries then scroll.
    [[nodiscard]] static QRect place(QSize overlay, const QRectF& bubble, double pressY, int height, int keyboard = 0);

    // Opens over `window` (window coordinates); closes any open menu first.
    static MessageMenu* open(QWidget* window, const MessageMenuSubject& subject, MessageMenuActions actions,
                             const QRectF& bubble, QPoint press, QObject* context);
    static void dismiss();
    [[nodiscard]] static MessageMenu* current();

    [[nodiscard]] QRect panelGeometry() const;
    [[nodiscard]] QStringList labels() const;
    // Chooses as a click would (tests).
    void choose(MessageMenuEntry entry);
    void chooseEmoji(const QString& emoji);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageMenu(QWidget* window, const MessageMenuSubject& subject, MessageMenuActions actions, QObject* context);
    void build(const QRect& place);
    void close();

    MessageMenuSubject subject_;
    MessageMenuActions actions_;
    QPointer<QObject> context_;
    std::vector<MessageMenuEntry> entries_;
    QFrame* panel_ = nullptr;
};

}  // namespace orvo
