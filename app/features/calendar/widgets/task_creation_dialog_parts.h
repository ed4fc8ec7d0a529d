// What the two files of the task creation dialog share: the form's colours.
#pragma once

#include <QColor>

namespace orvo::task_form {

inline const QColor kFormError(0xFFD32F2F);
inline const QColor kFormWarning(0xFFFF9800);
inline const QColor kFormSuccess(0xFF4CAF50);
inline const QColor kPrimary(0xFF2196F3);
inline const QColor kMuted(0xFF757575);

}  // namespace orvo::task_form
