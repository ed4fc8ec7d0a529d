// A dialog drawn inside a window: a dimmed barrier over the whole window with
// the page centred on it, limited to a maximum size. A click on the barrier
// closes it without a result. Child of the window; deletes itself when closed.
#pragma once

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QWidget* page_;
    std::optional<QSize> maximum_;
    std::function<void(const QVariant&)> onClosed_;
    bool closed_ = false;
};

}  // namespace orvo
