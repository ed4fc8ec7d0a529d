// Prints finished PDF bytes where the user chooses in the system print
// dialog. The dialog itself is a widget: the widgets layer installs it as a
// handler; services call print(). The bytes go to the chosen CUPS queue (or
// the file a "print to file" names) on a worker, so a long document never
// paints on the UI thread. UI thread.
#pragma once

#include "app/services/printing/print_target.h"

#include <QByteArray>
#include <QFuture>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class PdfPrintDialog {
public:
    using Choice = PrintTargetChoice;
    // Shows the dialog; nullopt when the user cancelled.
    using Handler = std::function<std::optional<Choice>(const QString& jobName, const QSizeF& pageSize)>;

    static void setHandler(Handler handler);
    [[nodiscard]] static bool hasHandler();

    // True once the job was handed over; false when the user cancelled. A
    // missing dialog, an unknown queue, a refused job or an unwritable file
    // fail the future (PrintFailure).
    [[nodiscard]] static QFuture<bool> print(const QByteArray& pdf, const QString& jobName, const QSizeF& pageSize);
};

}  // namespace orvo
