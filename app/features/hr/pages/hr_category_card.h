// One of the seven category cards over the people-management screen: the
// category's icon in a tinted box, its name (on the current category's card
// followed by a dot and the open tab's name), and a down arrow that turns up (over
// 200 ms) while the card's list of tabs is open. A click opens that list
// under the card: a row per tab with its icon, the open tab marked by a bar
// in the accent colour and a bold name. A pick reports the tab and nothing
// else changes the current tab. UI thread; owned by the shell.
#pragma once

#include <QColor>
#include <QToolButton>

class QAction;
class QMenu;
class QVariantAnimation;

namespace orvo {

class HrCategoryCard : public QToolButton {
    Q_OBJECT
public:
    explicit HrCategoryCard(QWidget* parent = nullptr);

    // What the card shows of its category.
    void setCategory(const QString& label, char16_t icon, const QColor& accent, int tabCount,
                     const QString& overview);
    // Marks the card of the current category with the open tab's name.
    void setCurrent(bool current, const QString& tabLabel = {});

    [[nodiscard]] bool isCurrent() const { return current_; }
    [[nodiscard]] QString label() const { return label_; }
    [[nodiscard]] const QColor& accent() const { return accent_; }
    // The open tab's name drawn after the category's, on the current card only.
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool isListOpen() const { return open_; }
    // How far the arrow has turned towards up, 0 to 1.
    [[nodiscard]] qreal arrowTurn() const { return turn_; }
    // How far the face has gone to its active look (current or open), 0 to 1,
    // and to its hovered one: each change eases over 200 ms.
    [[nodiscard]] qreal activeLook() const { return active_; }
    [[nodiscard]] qreal hoverLook() const { return hover_; }

    // Adds a row for one tab to the card's list (its menu, made on first
    // use); the row shows the action's text and marks it while it is checked.
    QAction* addListItem(char16_t icon);

    // Wide enough for the whole name in bold and the arrow.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintFace(QPainter& p, const QRect& r, const QColor& tone) const;
    void followList(QMenu* list);
    void setOpen(bool open);
    void faceTowards();

    QString label_;
    char16_t icon_ = 0;
    QColor accent_;
    QString overview_;
    QString tabLabel_;
    bool current_ = false;
    bool hovered_ = false;
    bool open_ = false;
    qreal turn_ = 0;
    QVariantAnimation* turning_ = nullptr;
    qreal active_ = 0;
    qreal hover_ = 0;
    QVariantAnimation* activeFace_ = nullptr;
    QVariantAnimation* hoverFace_ = nullptr;
    const QMenu* hooked_ = nullptr;  // the list whose showing is followed
};

}  // namespace orvo
