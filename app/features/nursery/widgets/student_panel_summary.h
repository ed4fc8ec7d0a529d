// The top of the students page's side panel, painted as one widget: the
// profile card, the two parent/guardian cards with their message and call
// buttons, and the attendance and balance tiles. Two dozen labels and
// layouts made each selection lay out and paint the panel piece by piece;
// this draws the same cards in one pass and answers taps by region.
// Single-line texts are elided. Each button and tile has a flat control
// laid over it, so Tab reaches it in reading order, Space or Return presses
// it and the focus ring shows there; a click on it is a tap on the painting.
// UI thread.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace orvo {

class StudentPanelSummary : public QWidget {
    Q_OBJECT
public:
    struct Parent {
        QString initial;
        QString name;
        QString phone;
        QString caption;
        // The card's one button: message for the linked contact, call for the typed one.
        bool button = false;
        char16_t icon = 0;
        QString buttonTip;
    };
    struct Content {
        QString initials;
        QPixmap photo;  // 48 px; null shows the initials
        QString name;
        QString status;
        QColor statusColour;  // the chip's hue; none draws the status plain
        std::optional<QString> group;
        std::optional<Parent> primary;
        std::optional<Parent> secondary;
        QString attendanceCaption;
        QString attendanceValue;
        std::optional<QString> balanceCaption;
        QString balanceValue;
    };
    enum class Region { none, message, call, attendance, balance };

    explicit StudentPanelSummary(QWidget* parent = nullptr);

    void setContent(Content content);
    [[nodiscard]] const Content& content() const { return content_; }
    // The texts shown, top to bottom, for tests.
    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] Region regionAt(const QPoint& pos) const;
    // Where a region is drawn (empty when not shown), for tests and taps.
    [[nodiscard]] QRect regionRect(Region region) const;
    // The control laid over a region, for the keys (hidden while the region is not shown).
    [[nodiscard]] QAbstractButton* keyButton(Region region) const;

signals:
    void messageRequested();
    void callRequested();
    void attendanceRequested();
    void balanceRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildKeyButtons();
    void press(Region region);
    // Each control over its region, named as it reads.
    void placeKeyButtons();
    struct Geometry {
        QRect profile, primary, secondary, attendance, balance;
        int height = 0;
    };
    [[nodiscard]] Geometry geometryFor(int width) const;
    // A rectangle laid out left to right, placed for the widget's direction.
    [[nodiscard]] QRect placed(const QRect& r) const;
    void paintProfile(QPainter& p, const QRect& card) const;
    void paintParent(QPainter& p, const QRect& card, const Parent& parent) const;
    void paintTile(QPainter& p, const QRect& card, Region region, const QString& caption, char16_t icon,
                   const QString& value) const;
    [[nodiscard]] QRect buttonRect(const QRect& card) const;
    // One line at the rectangle's leading edge or centred, elided to fit.
    void drawLine(QPainter& p, const QRect& r, const QFont* font, const QString& text,
                  Qt::Alignment align = Qt::AlignLeft) const;
    void refreshFonts();

    struct LineKey {
        const QFont* font = nullptr;
        QString text;
        int width = 0;
        bool operator==(const LineKey&) const = default;
    };
    friend size_t qHash(const LineKey& k, size_t seed = 0) { return qHashMulti(seed, k.font, k.text, k.width); }
    struct Line {
        QStaticText text;
        bool used = false;
    };

    Content content_;
    mutable QHash<LineKey, Line> lines_;
    Region hovered_ = Region::none;
    Region pressed_ = Region::none;
    QHash<int, QAbstractButton*> keyButtons_;
    QFont name_, chip_, parentName_, phone_, caption_, tileCaption_, tileValue_, avatar_;
};

}  // namespace orvo
