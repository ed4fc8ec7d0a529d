// The hub's question before it leaves a category with unsaved edits:
// "Discard", "Cancel" and "Save", drawn inside the window over a dimmed
// barrier; a click on the barrier counts as Cancel. UI thread; the barrier
// deletes itself when answered.
#pragma once

#include <functional>

class QWidget;

namespace orvo {

class SettingsUnsavedDialog {
public:
    enum class Answer { discard, cancel, save };

    static void ask(QWidget* over, bool english, std::function<void(Answer)> answered);
};

}  // namespace orvo
