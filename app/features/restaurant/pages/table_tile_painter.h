// Paints one table of the floor plan: a rounded rectangle tinted with its
// status colour holding a dot, the name and the seats, in each drawing's own
// measures (fitted plan, section panel, edit canvas). Stateless; UI thread.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvo {

struct TileStyle {
    double radius = 8;
    double inset = 6;
    double dot = 12;
    double gap = 4;
    double namePt = 12;
    double captionPt = 10;
    bool frame = false;      // the edit canvas frames its tiles
    bool dragHandle = false;
    // Open cart tabs on the table; a badge from 2 up, sized by `badgeScale`.
    int openTabs = 0;
    double badgeScale = 1;
};

class TableTilePainter {
public:
    static inline const QColor kSecondaryText{0x75, 0x75, 0x75};

    // The plan's colour of an effective status.
    [[nodiscard]] static QColor statusColor(const QString& status);
    [[nodiscard]] static TileStyle fittedPlan(double scale);
    [[nodiscard]] static TileStyle sectionPanel(double scale, int openTabs);
    [[nodiscard]] static TileStyle editCanvas();
    static void paint(QPainter& painter, const QRectF& rect, const QColor& status, const QString& name,
                      const QString& caption, const TileStyle& style);
};

}  // namespace orvo
