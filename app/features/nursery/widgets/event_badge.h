// A badge of the event editor's header row: an icon, a small caption over a
// bold value (with an optional " · " detail), a trailing icon, tinted and
// framed in its colour when highlighted. A click runs the owner's action.
// UI thread.
#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

class QLabel;

namespace orvo {

class EventBadge : public QFrame {
public:
    EventBadge(std::function<void()> onTap, QWidget* parent = nullptr);

    // `detail` empty: none shown.
    void show(char16_t icon, const QString& caption, const QString& value, const QString& detail,
              const QColor& color, bool highlighted, const QString& tooltip, char16_t trailingIcon);
    using QFrame::show;
    [[nodiscard]] QString caption() const;
    [[nodiscard]] QString value() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    QLabel* icon_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* trailing_ = nullptr;
};

}  // namespace orvo
