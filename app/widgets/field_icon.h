// A decorative icon at the leading end of a text field (what the field
// holds: a person, a phone), painted by the field itself. Qt's own icon
// actions are child buttons that assistive tools meet as push buttons with
// nothing to press; a field led this way is alone in the tree, named by its
// label. The icon and the room kept for it follow the field's direction.
// UI thread.
#pragma once

#include <QIcon>

class QLineEdit;

namespace orvo {

void leadFieldWith(QLineEdit* field, const QIcon& icon, int size = 18);
// The icon `field` leads with, or a null icon.
[[nodiscard]] QIcon fieldLeadingIcon(const QLineEdit* field);

}  // namespace orvo
