// A rounded tile as wide as its content with an icon, a label and, when
// selected, a check mark; selected tiles are tinted in the primary colour.
// A click anywhere runs its action. UI thread.
#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace orvo {

class SettingsOptionTile : public QFrame {
    Q_OBJECT
public:
    SettingsOptionTile(const QString& label, char16_t icon, bool selected, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    [[nodiscard]] const QString& label() const { return label_; }
    [[nodiscard]] bool isSelected() const { return selected_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle(char16_t icon);

    QLabel* glyph_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* check_ = nullptr;
    QString label_;
    bool selected_;
    std::function<void()> onTap_;
};

}  // namespace orvo
