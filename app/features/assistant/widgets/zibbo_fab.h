// The round search button floating over the page, the narrow window's way
// into the assistant overlay. UI thread.
#pragma once

#include <QAbstractButton>

namespace orvo {

class ZibboFab : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZibboFab(int size = 48, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};

}  // namespace orvo
