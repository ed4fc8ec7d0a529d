// Where a finished document goes: the printers CUPS offers, a job's options
// and the place the user chose in the print dialog. Plain values shared by
// the program and its printing module.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct SystemPrinter {
    QString url;
    QString name;
    std::optional<QString> model;
    std::optional<QString> location;
    std::optional<QString> comment;
    bool isDefault = false;
    bool isAvailable = true;

    bool operator==(const SystemPrinter&) const = default;
};

struct PrintJobOptions {
    // A roll printer cut to the content: the page of the job is as tall as
    // its content, so nothing feeds the remainder of a 3000 mm page.
    // Scaling to fit lets an 80 mm page print on a narrower (58 mm) roll.
    bool fitToPage = true;
    // What the print dialog asked for: copies, the pages ("1-2,4"; empty for
    // all) and two-sided printing ("two-sided-long-edge", ...; empty: as the
    // queue prints).
    int copies = 1;
    QString pageRanges;
    QString sides;
};

// Where the user chose to print: a CUPS queue by name, or a file.
// Copies, pages and sides go with a queue's job; a file gets the whole document.
struct PrintTargetChoice {
    QString printerName;
    QString outputFile;
    int copies = 1;
    QString pageRanges;
    QString sides;
};

}  // namespace orvo
