// A horizontal slider with two handles over a range of real numbers, moved
// in whole steps; the handles may not cross. UI thread; owned by its sheet.
#pragma once

#include <QWidget>

#include <functional>

namespace orvo {

class RangeSlider : public QWidget {
    Q_OBJECT
public:
    RangeSlider(double minimum, double maximum, int steps, QWidget* parent = nullptr);

    void setValues(double low, double high);
    [[nodiscard]] double low() const { return low_; }
    [[nodiscard]] double high() const { return high_; }
    // Text drawn over each handle (the amounts in the main currency).
    void setLabeller(std::function<QString(double)> labeller) { labeller_ = std::move(labeller); }
    [[nodiscard]] QSize sizeHint() const override { return {320, 56}; }

signals:
    void valuesChanged(double low, double high);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] double xOf(double value) const;
    [[nodiscard]] double valueAt(double x) const;

    double min_;
    double max_;
    int steps_;
    double low_;
    double high_;
    int dragging_ = -1;  // 0 low, 1 high
    std::function<QString(double)> labeller_;
};

}  // namespace orvo
