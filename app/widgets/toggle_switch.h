// An on/off switch drawn as a rounded track with a sliding thumb, in the
// theme's primary colour when on. A QCheckBox underneath, so it toggles on
// click and keyboard like one. UI thread.
#pragma once

#include <QCheckBox>

namespace orvo {

class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {44, 26}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace orvo
