// One labelled value of a record (a product's barcode, price, cost ...) that
// turns into an inline text field when its owner switches to editing. A tap
// asks the owner to start editing; when the owner then switches all its tiles
// at once, only the tapped tile takes the keyboard focus. UI thread; owned by
// the owner page, which also decides when tiles edit.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QObject;
class QStackedWidget;
class QVariantAnimation;

namespace orvo {

// Which editor should take the focus on its tile's next switch into editing.
// Process-wide, UI thread; a mark lives from the tap until that switch.
class InfoTileFocusManager {
public:
    static void requestFocus(const QObject* controller);
    [[nodiscard]] static bool shouldFocus(const QObject* controller);
    static void clearFocus(const QObject* controller);
};

class InfoTile : public QFrame {
    Q_OBJECT
public:
    static constexpr char kEmptyValue[] = "\u2014";
    static constexpr int kFrameAnimationMs = 150;

    struct Options {
        QString label;
        QString value;
        char16_t icon = 0;
        bool locked = false;
        QWidget* badge = nullptr;  // shown before the lock of a locked tile; the tile takes it
        std::function<void()> onTap;
        std::function<void(const QString&)> onSubmitted;
    };

    explicit InfoTile(Options options, QWidget* parent = nullptr);
    ~InfoTile() override;

    // The editor: holds the value while editing and identifies the tile to the focus manager.
    [[nodiscard]] QLineEdit* controller() const { return field_; }
    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] bool isLocked() const { return options_.locked; }
    [[nodiscard]] bool isHovered() const { return hovered_; }
    // A tap callback exists and the tile is neither locked nor editing.
    [[nodiscard]] bool isEditable() const;
    // What the value box shows ("—" for an empty value).
    [[nodiscard]] QString shownValue() const;
    [[nodiscard]] bool pencilVisible() const;
    [[nodiscard]] bool lockVisible() const;
    // How far the frame has gone towards each of its looks, 0..1: the grey
    // ground of a hovered tile, the grown shadow of a hovered one, the
    // border of an editing one. Each follows its state over 150 ms.
    struct FrameLevels {
        double ground = 0;
        double shadow = 0;
        double edit = 0;
    };
    [[nodiscard]] FrameLevels frameLevels() const { return levels_; }

    void setValue(const QString& value);
    // The owner's editing mode. Switching into editing takes the focus only
    // when this tile was the one tapped.
    void setEditing(bool editing);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildHeader();
    void buildBody();
    void handleTap();
    void refresh();
    void animateFrame();

    Options options_;
    bool editing_ = false;
    bool hovered_ = false;
    QLabel* iconBox_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* pencil_ = nullptr;
    QLabel* lock_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* valueBox_ = nullptr;
    QLineEdit* field_ = nullptr;
    QVariantAnimation* frameAnimation_ = nullptr;
    FrameLevels levels_;
    FrameLevels fromLevels_;
    FrameLevels toLevels_;
};

}  // namespace orvo
