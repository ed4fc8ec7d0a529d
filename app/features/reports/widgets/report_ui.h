// Small view pieces the reports screen's tabs share: coloured labels, icons,
// tinted pills and cards, painted share bars, placeholders and the loading
// line. Each returns a new widget for the caller's layout. Colours come from
// the palette and frames paint themselves: a style sheet per widget made each
// rebuild of a tab slow. UI thread.
#pragma once

#include <QColor>
#include <QString>
#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPainter;

namespace orvo {

// A horizontal bar filled from the leading side to `fraction` (0 to 1) over a
// grey track; `fixedFillWidth` fills that many pixels instead, cut to the track.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double fraction, QColor color, int height = 6, QWidget* parent = nullptr);
    void setFixedFillWidth(double pixels) { fixedFill_ = pixels; }
    [[nodiscard]] double fraction() const { return fraction_; }
    [[nodiscard]] int filledWidth() const;
    // The track and its fill in `box`, filled from the leading side.
    static void paintBar(QPainter& painter, const QRect& box, double fraction, const QColor& color,
                         Qt::LayoutDirection direction, double fixedFill = -1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    double fixedFill_ = -1.0;
    QColor color_;
};

// Items of equal width in rows that wrap: as many on a row as keep each at
// least `minItemWidth` wide (or its own minimum), the rest on the next rows,
// from the reading start. A row that only shrank cut its cards' texts.
class EqualWrapRow : public QLayout {
public:
    explicit EqualWrapRow(int minItemWidth, int gap = 12);
    ~EqualWrapRow() override;
    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(items_.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    // How many items stand on a row `width` wide.
    [[nodiscard]] int columnsFor(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;
    [[nodiscard]] int narrowest() const;

    QList<QLayoutItem*> items_;
    int minItemWidth_;
    int gap_;
};

// A rounded frame painted from its fill and border colours (either may be
// invalid: not drawn), with an optional line along its leading edge.
class ReportFrame : public QFrame {
    Q_OBJECT
public:
    ReportFrame(QColor fill, QColor border, qreal radius, QWidget* parent = nullptr);
    void setLeadingLine(const QColor& color, int width);
    [[nodiscard]] QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_;
    qreal radius_;
    QColor line_;
    int lineWidth_ = 0;
};

class ReportUi {
public:
    [[nodiscard]] static QLabel* text(const QString& text, int pixelSize = 13, int weight = 400, QColor color = {});
    [[nodiscard]] static QLabel* elided(const QString& text, int pixelSize = 13, int weight = 400, QColor color = {});
    [[nodiscard]] static QLabel* icon(char16_t codePoint, const QColor& color, int size = 18);
    // A frame with rounded corners, tinted background and a border of `tint`.
    [[nodiscard]] static QWidget* card(QLayout* content, const QColor& tint, int alphaBackground = 20,
                                       const QString& objectName = {});
    [[nodiscard]] static QWidget* pill(QLayout* content, const QColor& tint);
    [[nodiscard]] static QWidget* textPill(const QString& text, const QColor& color);
    [[nodiscard]] static QWidget* sectionTitle(const QString& title, const QColor& color, char16_t icon);
    [[nodiscard]] static QWidget* loadingIndicator(const QString& message);
    [[nodiscard]] static QWidget* spinner(int size = 24, const QColor& color = {});
    [[nodiscard]] static QWidget* skeleton(int width, int height);
    [[nodiscard]] static QWidget* skeletonCard(int height = 64);
    // A solid rounded bar, as the coloured strip at the leading edge of an entry.
    [[nodiscard]] static QWidget* accentBar(int width, int height, const QColor& color, qreal radius);
    // A 1 px rule in the theme's divider colour (a frame's own line is near
    // black on light cards and near white on dark ones).
    [[nodiscard]] static QWidget* divider(Qt::Orientation orientation);
    // The icon on a rounded tile tinted with its colour.
    [[nodiscard]] static QWidget* iconTile(char16_t codePoint, const QColor& color, int size, int tile);
    [[nodiscard]] static QString rgba(const QColor& color, int alpha);
    [[nodiscard]] static QColor withAlpha(const QColor& color, int alpha);
    // Sets the label's text colour through its palette.
    static void setTextColor(QLabel* label, const QColor& color);
    // Icon glyphs drawn once per code point, colour and size.
    [[nodiscard]] static QIcon iconOf(char16_t codePoint, const QColor& color, int size);
    [[nodiscard]] static QPixmap pixmapOf(char16_t codePoint, const QColor& color, int size);
};

}  // namespace orvo
