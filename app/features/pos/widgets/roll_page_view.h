// One page of a printed roll in the receipt preview, with the grey desk's
// margin around it. It draws only what is in view: the page is cut into
// strips across its width, each drawn when first shown and kept in a cache
// the preview's pages share, so what it holds follows the screen, not the
// receipt (a long receipt zoomed in is hundreds of megabytes as one
// picture). UI thread; owned by its parent, the cache by the preview.
#pragma once

#include <QCache>
#include <QImage>
#include <QWidget>

#include <functional>

namespace orvo {

class RollPageView : public QWidget {
public:
    // Draws `part` (pixels of the page) as the printed page has it.
    using DrawPart = std::function<QImage(const QRect& part)>;
    // Strips of every page by (page << 32 | strip), their cost in kilobytes.
    using StripCache = QCache<quint64, QImage>;

    static constexpr int kMargin = 12;
    static constexpr int kStripHeight = 512;  // pixels of the page

    RollPageView(StripCache* strips, std::function<void(const QString& error)> failed, QWidget* parent);

    // Page `index`, `pixels` large on a screen of `ratio`, drawn by `draw`.
    void setPage(int index, QSize pixels, double ratio, DrawPart draw);
    [[nodiscard]] QSize pixels() const { return pixels_; }
    // The whole page as it is painted here (for tests and the screen check).
    [[nodiscard]] QImage picture();
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the strips under `shown` (the page's own coordinates).
    void paintPage(QPainter& painter, const QRect& shown);
    [[nodiscard]] const QImage* strip(int index);
    [[nodiscard]] QSize logicalSize() const;

    StripCache* strips_;
    std::function<void(const QString&)> failed_;
    DrawPart draw_;
    QImage passing_;  // a strip too large to keep, while it is drawn
    int index_ = 0;
    QSize pixels_;
    double ratio_ = 1;
    bool failedOnce_ = false;
};

}  // namespace orvo
