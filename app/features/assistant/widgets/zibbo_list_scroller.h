// Brings a row of an answers list to the middle of the list in 100 ms with
// an ease-in-out curve, as the keyboard highlight moves. A newer move takes
// over from a running one. UI thread.
#pragma once

class QListView;
class QPropertyAnimation;

namespace orvo {

class ZibboListScroller {
public:
    static constexpr int durationMilliseconds = 100;

    // The scroll position that centres `row`, held inside the scroll range.
    [[nodiscard]] static int centredValue(const QListView* list, int row);
    // Starts the animation (owned by the list) and returns it, or nullptr
    // when the list is already there.
    static QPropertyAnimation* scrollToCentre(QListView* list, int row);
};

}  // namespace orvo
