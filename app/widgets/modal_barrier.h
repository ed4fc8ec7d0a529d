// A dialog drawn inside a window: a dimmed barrier over the whole window with
// the page centred on it, limited to a maximum size. A click on the barrier,
// or Escape, closes it without a result. It holds the keys while it shows
// (Tab goes round the page's stops) and gives them back to the control they
// came from. Child of the window; deletes itself when closed.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvo {

class ModalBarrier : public QWidget {
    Q_OBJECT
public:
    ModalBarrier(QWidget* window, QWidget* page, std::optional<QSize> maximum,
                 std::function<void(const QVariant&)> onClosed);

    void close(const QVariant& result);
    [[nodiscard]] QWidget* page() const { return page_; }

    // The barrier holding `page`, if any.
    [[nodiscard]] static ModalBarrier* of(const QWidget* page);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    [[nodiscard]] bool pageTakesEscape() const;

    QWidget* page_;
    QPointer<QWidget> opener_;
    std::optional<QSize> maximum_;
    std::function<void(const QVariant&)> onClosed_;
    bool closed_ = false;
};

}  // namespace orvo
