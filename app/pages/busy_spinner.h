// A small turning arc that shows work in progress (the Sign In button while a
// sign-in runs, the progress line under it). Animates only while visible.
// UI thread; owned by its parent widget.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace orvo {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    QColor color_;
    int angle_ = 0;
};

}  // namespace orvo
