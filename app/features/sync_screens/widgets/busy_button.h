// A push button whose icon becomes a small turning spinner while its work
// runs (the sync button, export and import). The caller decides when it is
// enabled. UI thread; owned by its parent.
#pragma once

#include <QColor>
#include <QPushButton>

class QHBoxLayout;
class QLabel;

namespace orvo {

class BusySpinner;

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { filled, outlined };

    BusyButton(const QString& label, char16_t icon, Look look, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    [[nodiscard]] QString label() const;
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return busy_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();
    [[nodiscard]] QColor foreground() const;

    Look look_;
    char16_t icon_;
    bool busy_ = false;
    QHBoxLayout* row_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QLabel* text_ = nullptr;
};

}  // namespace orvo
