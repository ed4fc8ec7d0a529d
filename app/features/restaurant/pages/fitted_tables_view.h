// A section's tables scaled together into the room they are given, painted
// by this one widget (no widget per table) and hit-tested for taps: the plan
// of one section, or a section panel of the overviews. Positions are never
// mirrored for right-to-left texts. In the plan, a section still wider or
// taller than its view at the smallest scale grows the widget instead, so the
// scroll area around it reaches the tables at its edges. From the keyboard
// it takes focus, the arrows move a ring to the nearest table that way,
// Home and End to the first and last, and Enter or Space open the table
// ringed, as a tap does. UI thread.
#pragma once

#include "app/data/tables/restaurant_tables.h"
#include "app/features/restaurant/services/floor_plan_geometry.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace orvo {

struct PlanTable {
    db::RestaurantTable table;
    QString name;
    QString status;  // effective
    int openTabs = 0;
};

class FittedTablesView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { plan, panel };

    FittedTablesView(Fit fit, std::vector<PlanTable> tables, QWidget* parent = nullptr);

    // The plan inside a scroll area that it fits itself to.
    [[nodiscard]] static QScrollArea* inScrollArea(std::vector<PlanTable> tables, FittedTablesView** view,
                                                   QWidget* parent = nullptr);
    // Panels: laid out on `width`, at most `height` high (none: as high as the tables need).
    void fitPanel(double width, std::optional<double> height);
    // The plan: fitted to the visible `view`, growing past it only when even the smallest scale overflows.
    void fitPlan(QSizeF view);

    [[nodiscard]] const FittedPlacement& placement() const { return placement_; }
    // Where each table is drawn, in widget coordinates.
    [[nodiscard]] QRectF tileRect(int index) const;
    [[nodiscard]] const std::vector<PlanTable>& tables() const { return tables_; }
    [[nodiscard]] QSize sizeHint() const override;
    // The table the keyboard ring is on (-1: none yet).
    [[nodiscard]] int currentIndex() const { return current_; }

signals:
    void tableTapped(const db::RestaurantTable& table);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int tileAt(QPointF point) const;
    // The nearest table from the current one towards (dx, dy); -1 when none lies that way.
    [[nodiscard]] int neighbour(int dx, int dy) const;
    void setCurrent(int index);

    Fit fit_;
    std::vector<PlanTable> tables_;
    std::optional<QRectF> box_;
    FittedPlacement placement_;
    QSize wanted_;
    int pressed_ = -1;
    int current_ = -1;
};

}  // namespace orvo
