// Asks before a daily event without end date or occurrence limit is saved.
// Continue Anyway accepts; Cancel and any other way out reject. UI thread;
// a child of the editor, opened with open().
#pragma once

#include <QDialog>

namespace orvo {

class InfiniteRecurrenceDialog : public QDialog {
public:
    explicit InfiniteRecurrenceDialog(QWidget* parent = nullptr);
};

}  // namespace orvo
