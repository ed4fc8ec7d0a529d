// What the assistant's two answers lists (the start page's and the overlay's)
// share: the list view over the answers model and its tile, its height for
// every row at a width, and the keyboard highlight's move. UI thread.
#pragma once

#include <functional>

class QKeyEvent;
class QListView;
class QWidget;

namespace orvo {

class ZibboResultModel;
class ZibboResultTile;

class ZibboAnswerList {
public:
    // A frameless, unfocused list without selection that scrolls by pixels;
    // a calculation's copy button copies over the window of `context`.
    [[nodiscard]] static QListView* create(ZibboResultModel* model, ZibboResultTile* tile, QWidget* context,
                                           QWidget* parent);
    // The height of all the list's rows at `width`.
    [[nodiscard]] static int rowsHeight(const QListView* list, int width);
    // Moves the highlight `step` answers on, round the ends, and brings it to
    // the list's middle.
    static void moveHighlight(ZibboResultModel* model, QListView* list, int step);
    // The answers' keys: Up and Down `move` the highlight a step, Return and
    // Enter `choose`; a key held down repeats neither. Whether it was one of them.
    static bool handleKey(const QKeyEvent* key, const std::function<void(int step)>& move,
                          const std::function<void()>& choose);
};

}  // namespace orvo
