/*
 * Works out which entries apply to a message, sizes and places a panel from their count, and
 * builds it on a child overlay that covers the window. open() closes the previous menu, constructs
 * the overlay, calls build() and then records it in slot(), the one pointer that dismiss(),
 * current() and close() share. A pick goes through choose() or chooseEmoji(), which copy what they
 * need, close the menu and only then call the caller's function. The static iconRow() serves both
 * this panel and warningEntry(), which puts the same kind of row into a QMenu.
 */
#include "app/features/chat/widgets/message_menu.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/emoji_font.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include "chat/utils/logger.h"

#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QMenu>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The open menu, or null. As a QPointer it also clears itself when the window is destroyed and
// takes its child overlay along, a path that never reaches close().
QPointer<MessageMenu>& slot()
{
    static QPointer<MessageMenu> open;
    return open;
}

bool destructive(MessageMenuEntry e) { return e == MessageMenuEntry::report || e == MessageMenuEntry::deleteForMe; }

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye finds it. Black gives 0 and white gives 1, as the three weights add up to 1.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

QColor MessageMenu::warningColor(const QColor& background)
{
    QColor ink = AppTheme::current().scheme.error;
    const double back = luminance(background);
    // Contrast ratio, lighter over darker, so it is at least 1. It captures ink by reference and
    // must be called again after each change. White behind an ink of luminance 0.25 gives 1.05 /
    // 0.30 = 3.5, which is below 4.5, so the loop darkens the ink.
    const auto ratio = [&] {
        const double a = luminance(ink);
        return (std::max(a, back) + 0.05) / (std::min(a, back) + 0.05);
    };
    // Moves the ink away from the background in steps of about 10 % and stops at the first shade
    // that reads, to stay near the theme's colour. The cap of twelve steps ends the loop for a
    // pair that cannot reach 4.5; the last shade is then returned as it is.
    for (int step = 0; step < 12 && ratio() < 4.5; ++step) ink = back > 0.5 ? ink.darker(110) : ink.lighter(110);
    return ink;
}

namespace {

char16_t iconOf(MessageMenuEntry entry, bool starred)
{
    switch (entry) {
    case MessageMenuEntry::reply: return 0xe15e;
    case MessageMenuEntry::copy: return 0xe14d;
    case MessageMenuEntry::forward: return 0xe154;
    case MessageMenuEntry::star: return starred ? 0xe838 : 0xe83a;
    case MessageMenuEntry::info: return 0xe88f;
    case MessageMenuEntry::select: return MaterialIcons::checkCircleOutline;
    case MessageMenuEntry::report: return 0xe16e;
    case MessageMenuEntry::deleteForMe: return MessageMenu::deleteIcon;
    }
    // Reached only by a value without a case above: a new entry needs its glyph here, its text in
    // label() and its action in choose().
    return 0;
}

}  // namespace

// These strings are both the button texts and the exact values handed to react. The first one
// carries U+FE0F, which asks for the colour form of the heart, so comparing it with a bare U+2764
// fails.
const QStringList& MessageMenu::emoji()
{
    static const QStringList list{QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F44D"),
                                  QStringLiteral("\U0001F44E"), QStringLiteral("\U0001F602"),
                                  QStringLiteral("\U0001F62E"), QStringLiteral("\U0001F622")};
    return list;
}

// The order of the pushes is the order of the rows. Star and delete are added unconditionally, so
// the result has at least two entries; the user's own text message with all actions set gives
// seven, everything but report.
std::vector<MessageMenuEntry> MessageMenu::entries(const MessageMenuSubject& subject, const MessageMenuActions& actions)
{
    std::vector<MessageMenuEntry> out;
    if (actions.reply) out.push_back(MessageMenuEntry::reply);
    if (!subject.text.isEmpty()) out.push_back(MessageMenuEntry::copy);
    if (actions.forward) out.push_back(MessageMenuEntry::forward);
    out.push_back(MessageMenuEntry::star);
    if (actions.info) out.push_back(MessageMenuEntry::info);
    if (actions.select) out.push_back(MessageMenuEntry::select);
    if (!subject.own && actions.report) out.push_back(MessageMenuEntry::report);
    out.push_back(MessageMenuEntry::deleteForMe);
    return out;
}

QString MessageMenu::label(MessageMenuEntry entry, bool starred)
{
    switch (entry) {
    case MessageMenuEntry::reply: return chat_text::pick("Reply", "رد");
    case MessageMenuEntry::copy: return chat_text::pick("Copy", "نسخ");
    case MessageMenuEntry::forward: return chat_text::pick("Forward", "إعادة توجيه");
    case MessageMenuEntry::star: return starred ? chat_text::pick("Unstar", "إلغاء التمييز بنجمة") : chat_text::pick("Star", "تمييز بنجمة");
    case MessageMenuEntry::info: return chat_text::pick("Info", "معلومات");
    case MessageMenuEntry::select: return chat_text::pick("Select", "تحديد");
    case MessageMenuEntry::report: return chat_text::pick("Report", "إبلاغ");
    case MessageMenuEntry::deleteForMe: return chat_text::pick("Delete for me", "حذف لدي");
    }
    return {};
}

// The pixmap is rendered in the given colour and at the parent's pixel ratio, so a row has to be
// rebuilt after a theme change. The text sits in a label and not in the button, whose own size
// hint therefore ignores it: both callers set the height themselves.
QPushButton* MessageMenu::iconRow(char16_t icon, const QString& text, const QColor& color, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setAccessibleName(text);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(12);
    auto* mark = new QLabel(row);
    mark->setObjectName(QStringLiteral("menuRowIcon"));
    mark->setPixmap(MaterialIcons::pixmap(icon, color, 20, row->devicePixelRatioF()));
    auto* words = new QLabel(text, row);
    words->setObjectName(QStringLiteral("menuRowText"));
    words->setTextFormat(Qt::PlainText);
    // Beside the icon whatever the text's own direction (an English label in a right-to-left window).
    const bool rtl = (parent ? parent->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring the alignment a second time; the side has already been
    // chosen from the parent's direction.
    words->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    words->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    // Without this the labels, which cover most of the row, would be the widgets under the pointer
    // instead of the button.
    for (QLabel* label : {mark, words}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(mark);
    line->addWidget(words, 1);
    return row;
}

QWidgetAction* MessageMenu::warningEntry(QMenu* menu, char16_t icon, const QString& text)
{
    const ThemeData& theme = AppTheme::current();
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    QPushButton* row = iconRow(icon, text, theme.scheme.error, menu);
    row->setObjectName(QStringLiteral("menuWarningEntry"));
    row->setMinimumHeight(row->fontMetrics().height() + 16);
    // Its icon and text in the columns of the menu's own items (margins are not mirrored).
    const bool rtl = menu->layoutDirection() == Qt::RightToLeft;
    row->layout()->setContentsMargins(rtl ? 16 : 2, 0, rtl ? 2 : 16, 0);
    // The cast relies on iconRow() installing a QHBoxLayout; change both together.
    static_cast<QHBoxLayout*>(row->layout())->setSpacing(14);
    // Lit as the menu's items are, on hover and when the keys reach it; no focus frame of its own.
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; background: transparent; outline: none; }"
                                      "QPushButton:hover, QPushButton:focus { background: %1; }")
                           .arg(theme.colors.surfaceVariant.name()));
    // The menu closes before the action runs, so whatever the action opens does not appear under a
    // menu that is still up. With the action as context, the connection ends when the action is
    // destroyed.
    QObject::connect(row, &QPushButton::clicked, action, [menu, action] {
        menu->close();
        action->trigger();
    });
    // The action takes ownership of the row here, though it was created with the menu as its
    // parent.
    action->setDefaultWidget(row);
    return action;
}

QPoint MessageMenu::deletePopupPlace(QSize window, const QRectF& bubble)
{
    constexpr int height = 56;
    const int x = int(bubble.center().x()) - deletePopupWidth / 2;
    const int y = int(bubble.top()) - height;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs ordered
    // bounds. A bubble centred at 400 with its top at 300 gives (325, 244) in an 800 by 600
    // window; with its top at 30, y would be -26 and becomes 0.
    return {std::clamp(x, 0, std::max(0, window.width() - deletePopupWidth)), std::clamp(y, 0, std::max(0, window.height() - height))};
}

// With an 800 by 600 overlay, a height of 388 and no keyboard, a side needs 388 + 8 = 396 free. A
// press at 450 puts the top at 54, above it; a press at 150 puts it at 158, below; a press at 300
// has room on neither side and gets (600 - 388) / 2 = 106.
QRect MessageMenu::place(QSize overlay, const QRectF& bubble, double pressY, int height, int keyboard)
{
    const int available = overlay.height() - std::max(keyboard, 0);
    // Too small a window: pinned at the corner, as tall as there is room for.
    if (overlay.width() < width + 2 * margin || available < height + 2 * margin) {
        return QRect(margin, margin, std::max(0, std::min(width, overlay.width() - 2 * margin)),
                     std::max(0, std::min(height, available - 2 * margin)));
    }
    const int x = std::clamp(int(bubble.left() + bubble.width() / 2 - width / 2.0), margin,
                             overlay.width() - width - margin);
    const int y = int(pressY);
    int top = 0;
    if (y >= height + margin) top = y - height - margin;
    else if (available - y >= height + margin) top = y + margin;
    else top = (available - height) / 2;
    // The bounds are in order because the early return has taken every overlay too short for the
    // height and two margins. The clamp may use up the gap to the press: at 204 the top would be
    // 212 and becomes 204.
    top = std::clamp(top, margin, available - height - margin);
    return QRect(x, top, width, height);
}

// The old menu goes first, even when window is null and nothing new opens. The height can be asked
// for before build() because the constructor has already filled entries_.
MessageMenu* MessageMenu::open(QWidget* window, const MessageMenuSubject& subject, MessageMenuActions actions,
                               const QRectF& bubble, QPoint press, QObject* context)
{
    dismiss();
    if (!window) return nullptr;
    auto* menu = new MessageMenu(window, subject, std::move(actions), context);
    menu->build(place(window->size(), bubble, press.y(), heightFor(int(menu->entries_.size()))));
    slot() = menu;
    chat::Logger::info(QStringLiteral("Message menu opened"));
    return menu;
}

void MessageMenu::dismiss()
{
    if (MessageMenu* open = slot()) open->close();
}

MessageMenu* MessageMenu::current() { return slot(); }

// entries_ is computed from the members, as the actions parameter has been moved from by then.
// That works only while subject_ and actions_ are declared before entries_ in the class.
MessageMenu::MessageMenu(QWidget* window, const MessageMenuSubject& subject, MessageMenuActions actions,
                         QObject* context)
    : QWidget(window), subject_(subject), actions_(std::move(actions)), context_(context),
      entries_(entries(subject_, actions_))
{
    setObjectName(QStringLiteral("messageMenuOverlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // A child does not follow its parent's size by itself, so the overlay watches the window and
    // closes on a resize, see eventFilter().
    window->installEventFilter(this);
}

void MessageMenu::build(const QRect& place)
{
    const ThemeData& theme = AppTheme::current();
    // Some themes give the surface text the primary colour; entries read as text.
    const QColor text = theme.scheme.onSurface == theme.scheme.primary ? theme.scheme.onBackground : theme.scheme.onSurface;
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("messageMenu"));
    panel_->setGeometry(place);
    // The entry under the pointer on the neutral container, as the menus' warning rows: the
    // theme's outline is its text colour (black on the Light theme), which hid the words.
    panel_->setStyleSheet(QStringLiteral("#messageMenu { background: %1; border-radius: 12px; }"
                                         "#messageMenu QPushButton { border: none; padding: 0;"
                                         " background: transparent; }"
                                         "#messageMenu QLabel#menuRowText { font-size: 15px; }"
                                         "#messageMenu QPushButton:hover { background: %2; }"
                                         "#messageMenu QToolButton { border: none; font-family: \"%3\"; font-size: 22px; }")
                              .arg(theme.scheme.surface.name(), theme.colors.surfaceVariant.name(),
                                   QString::fromLatin1(EmojiFont::kFamily)));
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    panel_->setGraphicsEffect(shadow);
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // place() returns a smaller height only when the window is too small. Seven entries need 7 *
    // 48 + 52 = 388, so a panel 284 high gets a scroll bar when needed.
    const bool fits = place.height() >= heightFor(int(entries_.size()));
    scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const MessageMenuEntry e : entries_) {
        const QColor color = destructive(e) ? warningColor(theme.scheme.surface) : text;
        QPushButton* row = iconRow(iconOf(e, subject_.starred), label(e, subject_.starred), color, content);
        row->setObjectName(QStringLiteral("messageMenuEntry"));
        row->setFixedHeight(entryHeight);
        connect(row, &QPushButton::clicked, this, [this, e] { choose(e); });
        column->addWidget(row);
    }
    // A thin rule in the theme's divider colour (a plain frame line takes
    // the text colour: black on the light themes, white on the dark one).
    auto* divider = new QFrame(content);
    divider->setObjectName(QStringLiteral("messageMenuDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("#messageMenuDivider { background: %1; border: none; }").arg(theme.colors.divider.name()));
    column->addWidget(divider);
    auto* emojiRow = new QHBoxLayout;
    // With the divider above, the heights add up to emojiRowHeight: 1 + 9 + 32 + 10 = 52. Change
    // one and the constant must follow, or heightFor() no longer matches the content.
    emojiRow->setContentsMargins(8, 9, 8, 10);
    for (const QString& e : emoji()) {
        auto* button = new QToolButton(content);
        button->setObjectName(QStringLiteral("messageMenuEmoji"));
        button->setText(e);
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, e] { chooseEmoji(e); });
        emojiRow->addWidget(button);
    }
    column->addLayout(emojiRow);
    // The scroll area resizes its widget to the viewport, so without a fixed height the column
    // would be squeezed instead of scrolled.
    content->setFixedHeight(heightFor(int(entries_.size())));  // scrolls only in a window too short for it
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // A child added to a window already on screen stays hidden until shown. Raising it puts it
    // over its siblings, and the focus is what brings Escape to keyPressEvent().
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

QRect MessageMenu::panelGeometry() const { return panel_ ? panel_->geometry() : QRect(); }

QStringList MessageMenu::labels() const
{
    QStringList out;
    for (const MessageMenuEntry e : entries_) out << label(e, subject_.starred);
    return out;
}

// Works on local copies, so what runs after close() does not depend on the menu's members. The
// context is tested after closing: if it is gone, or was null at open(), nothing runs, copy
// included.
void MessageMenu::choose(MessageMenuEntry entry)
{
    const QPointer<QObject> context = context_;
    MessageMenuActions actions = actions_;
    const QString text = subject_.text;
    close();
    if (!context) return;  // the screen left while the menu was open
    switch (entry) {
    case MessageMenuEntry::reply: if (actions.reply) actions.reply(); break;
    case MessageMenuEntry::forward: if (actions.forward) actions.forward(); break;
    case MessageMenuEntry::info: if (actions.info) actions.info(); break;
    case MessageMenuEntry::select: if (actions.select) actions.select(); break;
    case MessageMenuEntry::report: if (actions.report) actions.report(); break;
    case MessageMenuEntry::star: if (actions.toggleStar) actions.toggleStar(); break;
    case MessageMenuEntry::deleteForMe: if (actions.deleteForMe) actions.deleteForMe(); break;
    case MessageMenuEntry::copy:
        // entries() offers no copy without text, but choose() can be called directly; the
        // clipboard then keeps its content and copied is not called.
        if (text.isEmpty()) break;
        QApplication::clipboard()->setText(text);
        if (actions.copied) actions.copied();
        break;
    }
}

void MessageMenu::chooseEmoji(const QString& emoji)
{
    const QPointer<QObject> context = context_;
    const auto react = actions_.react;
    close();
    if (context && react) react(emoji);
}

// Hides QWidget::close(), which is not virtual. A second call before the deletion does no harm.
void MessageMenu::close()
{
    if (slot() == this) slot() = nullptr;
    // The object lives on until the event loop deletes it; a resize in between should no longer
    // reach it.
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    hide();
    // Deferred because this usually runs inside the clicked signal of one of the menu's own
    // buttons, which must outlive its handler.
    deleteLater();
}

void MessageMenu::mousePressEvent(QMouseEvent* event)
{
    // The base handler is not called: it would ignore the event and let the press through to the
    // window behind.
    if (!panel_ || !panel_->geometry().contains(event->position().toPoint())) close();
}

void MessageMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(event);
}

bool MessageMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The window resized under the menu: the computed place no longer holds.
    if (watched == parentWidget() && event->type() == QEvent::Resize) close();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo
