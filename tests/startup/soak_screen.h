// What the soak journey looks for on a grab of the main window (window
// coordinates): the marks down the side navigation, the entries of the open
// grid menu, and the navigation style tiles of the settings page.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>

#include <algorithm>
#include <cstdlib>

namespace orvo::test {

// Runs of rows (first, last) for which `ink(y)` holds; rows at most `gap`
// apart join one run.
template <class Ink>
QList<QPair<int, int>> soakRowRuns(int from, int to, int gap, Ink ink)
{
    QList<QPair<int, int>> runs;
    for (int y = from; y < to; ++y) {
        if (!ink(y)) continue;
        if (!runs.isEmpty() && runs.last().second >= y - gap) runs.last().second = y;
        else runs.append({y, y});
    }
    return runs;
}

[[nodiscard]] inline int soakChannelGap(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The middles of the separate marks down the side navigation's middle column,
// top to bottom: the avatar first, then the entries. In the grid style the
// first is the header's menu button.
[[nodiscard]] inline QList<QPoint> sideMarks(const QImage& window)
{
    if (window.isNull()) return {};
    // The side column's own ground, at its edge: the page beside it may be
    // shaded by a dialog over it.
    const QRgb background = window.pixel(3, window.height() / 2);
    const int column = 28;
    QList<QPoint> marks;
    for (const auto& [first, last] : soakRowRuns(0, window.height(), 2, [&](int y) {
             for (int dx = -6; dx <= 6; ++dx)
                 if (std::abs(qGray(window.pixel(column + dx, y)) - qGray(background)) > 60) return true;
             return false;
         }))
        marks << QPoint(column, (first + last) / 2);
    return marks;
}

// The entries of the open grid menu, top to bottom: the icons down the light
// panel under the dimmed header (group captions have none in that column).
// Empty while the panel is not painted.
[[nodiscard]] inline QList<QPoint> gridMenuEntries(const QImage& window)
{
    if (window.isNull()) return {};
    const auto light = [&](int y) { return qGray(window.pixel(4, y)) > 200; };
    int top = 0;
    while (top < window.height() && !light(top)) ++top;
    // Without the backdrop over the header the panel is not up yet.
    if (top < 20 || top >= window.height()) return {};
    int bottom = top;
    while (bottom < window.height() && light(bottom)) ++bottom;
    const int column = 26;
    QList<QPoint> entries;
    // Entries are 44 pixels apart, their icons 20 high (some hollow in the middle).
    for (const auto& [first, last] : soakRowRuns(top, bottom, 16, [&](int y) {
             const int ground = qGray(window.pixel(4, y));
             for (int dx = -1; dx <= 2; ++dx)
                 if (std::abs(qGray(window.pixel(column + dx, y)) - ground) > 60) return true;
             return false;
         }))
        entries << QPoint(column + 30, (first + last) / 2);
    return entries;
}

// The settings page's three navigation style tiles (rail, drawer, grid),
// under the third tinted card header (theme, language, navigation style);
// empty until they are painted.
[[nodiscard]] inline QList<QPoint> navigationStyleTiles(const QImage& window)
{
    if (window.isNull() || window.width() < 400) return {};
    const int probe = window.width() - 120;
    const QRgb page = window.pixel(probe, window.height() - 4);
    const auto tinted = [&](int y) {
        const QRgb c = window.pixel(probe, y);
        return qGray(page) - qGray(c) > 12 && qBlue(c) > qRed(c) + 10;
    };
    QList<QPair<int, int>> bands;
    for (const auto& run : soakRowRuns(0, window.height(), 1, tinted))
        if (run.second - run.first >= 20) bands << run;
    if (bands.size() < 3) return {};
    const auto [bandTop, bandBottom] = bands.at(2);
    const int middle = (bandTop + bandBottom) / 2;
    const QRgb band = window.pixel(probe, middle);
    int left = 0;
    while (left < probe && soakChannelGap(window.pixel(left, middle), band) > 6) ++left;
    // Along a row through the tiles: runs apart from the page's ground.
    const auto tilesOn = [&](int y) {
        QList<QPair<int, int>> tiles;
        for (int x = left + 2; x < probe; ++x) {
            if (soakChannelGap(window.pixel(x, y), page) <= 3) continue;
            // Icons blend into the ground here and there: tiles are 8 pixels apart.
            if (!tiles.isEmpty() && tiles.last().second >= x - 5) tiles.last().second = x;
            else tiles.append({x, x});
        }
        tiles.removeIf([](const QPair<int, int>& t) { return t.second - t.first < 60; });
        return tiles;
    };
    const auto rows = soakRowRuns(bandBottom + 2, std::min(window.height(), bandBottom + 90), 1,
                                  [&](int y) { return tilesOn(y).size() == 3; });
    if (rows.isEmpty() || rows.first().second - rows.first().first < 16) return {};
    const int y = (rows.first().first + rows.first().second) / 2;
    QList<QPoint> middles;
    for (const auto& [first, last] : tilesOn(y)) middles << QPoint((first + last) / 2, y);
    return middles;
}

}  // namespace orvo::test
