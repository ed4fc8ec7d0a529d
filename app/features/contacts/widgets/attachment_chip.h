// The chip a note shows for one of its attachments. UI thread.
#pragma once

class QColor;
class QPushButton;
class QString;
class QWidget;

namespace orvo {

// A flat chip for the attachment `name` of MIME `type`: a picture or a file
// symbol `iconSize` high in `tone`, then the name shortened as
// ContactFormats::chipName does with `maxLength` and `keep`.
[[nodiscard]] QPushButton* makeAttachmentChip(const QString& name, const QString& type, const QColor& tone, int iconSize,
                                              int maxLength, int keep, QWidget* parent);

}  // namespace orvo
