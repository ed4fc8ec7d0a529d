// Removes the query parameters that only track the reader (click ids,
// campaign tags, share markers) from the links of a message text before it
// is sent. Pure; any thread; never throws.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

struct TrackerCheckResult {
    // The rebuilt link when trackers were found, else the candidate as given.
    QString url;
    bool hadTrackers = false;
};

class LinkTrackers {
public:
    // Every link found in the text, left to right, duplicates kept.
    [[nodiscard]] static QStringList extractUrlsFromText(const QString& text);
    [[nodiscard]] static TrackerCheckResult checkAndStripTrackers(const QString& candidate);
    // The text with the trackers removed from each of its links; unchanged
    // when no link had any.
    [[nodiscard]] static QString processTextLinksForTrackers(const QString& text);
    [[nodiscard]] static bool isTrackingParameter(const QString& name);
};

}  // namespace orvo
