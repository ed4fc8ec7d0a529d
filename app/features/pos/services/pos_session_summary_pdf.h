// The printed summary of a cash session: one receipt-roll page, 80 mm wide
// with 5 mm margins and as tall as its lines, in English or Arabic. Built as
// PDF bytes with QPdfWriter; any thread (it touches no widget).
#pragma once

#include "app/features/pos/services/cash_session_rows.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace orvo {

class PosSessionSummaryPdf {
public:
    static constexpr double kPageWidthPt = 226.77;  // 80 mm
    static constexpr double kMarginPt = 14.17;      // 5 mm

    struct Line {
        QString text;
        int pointSize = 10;
        bool bold = false;
        int gapBefore = 0;  // points

        bool operator==(const Line&) const = default;
    };

    // The page's lines, top to bottom: the rows of the summary (with the
    // count, its discrepancy and the notes once counted) as "label: value".
    [[nodiscard]] static std::vector<Line> lines(const CashSessionSummary& summary, bool arabic,
                                                 const std::optional<CashSessionCount>& count = std::nullopt);
    // The PDF document of those lines.
    [[nodiscard]] static QByteArray render(const CashSessionSummary& summary, bool arabic,
                                           const std::optional<CashSessionCount>& count = std::nullopt);
};

}  // namespace orvo
