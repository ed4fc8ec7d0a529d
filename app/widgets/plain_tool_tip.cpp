#include "app/widgets/plain_tool_tip.h"

#include <QTextDocument>

namespace orvo {

QString plainToolTip(const QString& text)
{
    // A text Qt shows plain stays as it is, so its tooltip sizes and wraps
    // exactly as before.
    if (!Qt::mightBeRichText(text)) return text;
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p>");
}

}  // namespace orvo
