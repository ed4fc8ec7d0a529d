// The flat chips of the notes views: one per attachment of a note, and the
// link-like buttons beside them. UI thread.
#pragma once

class QColor;
class QIcon;
class QPushButton;
class QString;
class QWidget;

namespace orvo {

// A flat button named `objectName` that shows a hand over it.
[[nodiscard]] QPushButton* makeFlatChip(const QIcon& icon, const QString& text, const QString& objectName, QWidget* parent);

// A flat chip for the attachment `name` of MIME `type`: a picture or a file
// symbol `iconSize` high in `tone`, then the name shortened as
// ContactFormats::chipName does with `maxLength` and `keep`.
[[nodiscard]] QPushButton* makeAttachmentChip(const QString& name, const QString& type, const QColor& tone, int iconSize,
                                              int maxLength, int keep, QWidget* parent);

}  // namespace orvo
