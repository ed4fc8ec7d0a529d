// Cell texts of many Unix times in one zone, each the text CellText::dateTime
// gives for QDateTime::fromSecsSinceEpoch(seconds, zone), without building a
// QDateTime per time: the zone's offset is looked up once per stretch
// between two of its transitions, not once per time.
#pragma once

#include <QString>
#include <QTimeZone>

#include <limits>

namespace orvo {

class LocalTimes {
public:
    explicit LocalTimes(QTimeZone zone) : zone_(std::move(zone)) {}

    // Writes the text into `out` (CellText::kDateTimeBytes at least) and
    // returns its length; -1 (nothing written) where CellText::writeDateTime
    // gives -1.
    int write(qint64 seconds, char* out);
    // The text itself, also for the times write() leaves out.
    [[nodiscard]] QString text(qint64 seconds);

private:
    void lookUp(qint64 seconds);

    QTimeZone zone_;
    // The offset holds for [from_, to_); empty until the first look-up.
    qint64 from_ = 1;
    qint64 to_ = 0;
    int offset_ = 0;
};

}  // namespace orvo
