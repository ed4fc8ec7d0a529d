// A file a document was saved to: its full path and its name. A plain value.
#pragma once

#include <QString>

namespace orvo {

struct SavedFile {
    QString path;
    QString fileName;
};

}  // namespace orvo
