// The small clickable rows of the settings hub: a category of the list on the
// leading side (selection bar, name, a dot while modified) and a search
// result (icon, title with its category chip, description, arrow). UI thread.
#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace orvo {

struct SearchableSettingItem;

class SettingsCategoryCard : public QFrame {
    Q_OBJECT
public:
    SettingsCategoryCard(int index, bool english, bool selected, bool modified, std::function<void()> onTap,
                         QWidget* parent = nullptr);
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] bool isModified() const { return modified_; }
    [[nodiscard]] QString name() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeEdges();

    int index_;
    bool selected_;
    bool modified_;
    QLabel* name_ = nullptr;
    void fitName();
    QHBoxLayout* row_ = nullptr;
    std::function<void()> onTap_;
};

class SettingsResultCard : public QFrame {
    Q_OBJECT
public:
    SettingsResultCard(const SearchableSettingItem& item, bool english, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    [[nodiscard]] const SearchableSettingItem& item() const { return item_; }
    [[nodiscard]] QString title() const;

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovered(bool hovered);

    const SearchableSettingItem& item_;
    QLabel* title_ = nullptr;
    QLabel* arrow_ = nullptr;
    std::function<void()> onTap_;
};

}  // namespace orvo
