// The file readers refuse a file in English (the log keeps that text); the
// import report shows the refusal in the program's language. A refusal the
// catalogue does not know is shown as it stands. UI thread or any.
#pragma once

#include <QString>

namespace orvo {

class ReadRefusalText {
public:
    // `reason` in Arabic when `arabic` and the catalogue knows its wording.
    [[nodiscard]] static QString shown(const QString& reason, bool arabic);
};

}  // namespace orvo
