/*
 * Builds a modal window with one card per picked file, taking the finished reports and a language
 * flag, and changes nothing but its own widgets. The constructor lays out title, scrolling list
 * and OK button, and has each card built from its report. A card's headline comes from the static
 * summary, which needs no dialog and picks its wording by the file's status. Both languages sit
 * side by side in the code and one flag chooses between them, so a new text needs both versions at
 * the place it is used.
 */
#include "app/features/table_export/widgets/import_report_dialog.h"
#include "app/features/table_export/widgets/read_refusal_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Both literals are read as UTF-8, which the Arabic ones need; the placeholders stay in the result
// for the caller to fill with arg().
QString pick(bool arabic, const char* english, const char* arabicText)
{
    return QString::fromUtf8(arabic ? arabicText : english);
}

QString tableName(const ImportFileReport& file, bool arabic)
{
    // A file whose name gave no kind has no table to name; the check also guards the dereference
    // below.
    if (!file.kind) return {};
    return *file.kind == ImportKind::products ? pick(arabic, "Products", "المنتجات")
                                              : pick(arabic, "Contacts", "جهات الاتصال");
}

// Joins the counts after the table's name. Products with 3 imported, 0 updated and 2 unchanged
// give "Products: 3 imported, 0 updated, 2 unchanged", while contacts with 3 imported and nothing
// else give just "Contacts: 3 imported".
QString importedSummary(const ImportFileReport& file, bool arabic)
{
    const ImportReport& r = file.report;
    QStringList parts;
    parts << pick(arabic, "%1 imported", "%1 مستورد").arg(r.imported);
    // Products show updated and unchanged even at zero. An empty kind compares unequal to
    // products, so it takes the other branch, where a zero is left out.
    if (file.kind == ImportKind::products) {
        parts << pick(arabic, "%1 updated", "%1 محدَّث").arg(r.updated);
        parts << pick(arabic, "%1 unchanged", "%1 دون تغيير").arg(r.unchanged);
    } else if (r.unchanged > 0) {
        parts << pick(arabic, "%1 already here", "%1 موجودة مسبقاً").arg(r.unchanged);
    }
    // Blank names and refused rows are mentioned only when there are some, for either table.
    if (r.blankNames > 0) parts << pick(arabic, "%1 without a name", "%1 بلا اسم").arg(r.blankNames);
    if (!r.refused.isEmpty()) parts << pick(arabic, "%1 rows refused", "%1 صفوف مرفوضة").arg(r.refused.size());
    return tableName(file, arabic) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

}  // namespace

ImportReportDialog::ImportReportDialog(QWidget* parent, const QList<ImportFileReport>& files, bool arabic)
    : QDialog(parent), arabic_(arabic)
{
    setObjectName(QStringLiteral("importReportDialog"));
    setWindowTitle(tr2("Import Report", "تقرير الاستيراد"));
    setModal(true);
    // Set on the dialog, so child widgets without a direction of their own inherit it and the
    // whole report mirrors in Arabic.
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, so with the horizontal bar off its long
    // texts have to wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // On the dialog's own colour: the toolkit's base was a black band on the dark theme.
    scroll->setObjectName(QStringLiteral("reportFiles"));
    // The child selectors reach one level to the viewport and one more to the content widget. They
    // depend on the object name set above and stop short of the cards, which paint their own
    // background.
    scroll->setStyleSheet(QStringLiteral("#reportFiles, #reportFiles > QWidget, #reportFiles > QWidget > QWidget"
                                         " { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    // Cards keep the order of the list handed in; the stretch added after them takes up spare
    // height, so a short report stays at the top.
    for (const ImportFileReport& file : files) list->addWidget(buildFile(file, content));
    list->addStretch(1);
    scroll->setWidget(content);
    // As tall as the files need, up to a screenful; longer reports scroll.
    content->setFixedWidth(472);
    // Measured while the content is held at 472, which is the 520 of the final width less the two
    // side margins of 24. A hint of 300 gives 324, which becomes the minimum height with no scroll
    // bar; a hint of 600 gives 624, so the minimum stops at 420 and the bar remains available.
    const int needed = content->sizeHint().height() + 24;
    scroll->setMinimumHeight(qMin(420, needed));
    if (needed <= 420) scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Undoes the fixed width used for measuring; left in place, it would stop the cards from
    // following the dialog when it is resized.
    content->setMinimumWidth(0);
    content->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* ok = new QPushButton(tr2("OK", "حسناً"), this);
    ok->setObjectName(QStringLiteral("reportOk"));
    // Makes Enter close the report.
    ok->setDefault(true);
    actions->addWidget(ok);
    column->addLayout(actions);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, because the size hint counts only what has already been added to the layout.
    resize(520, sizeHint().height());
}

QString ImportReportDialog::summary(const ImportFileReport& file, bool arabic)
{
    using S = ImportFileReport::Status;
    // Only a refusal goes through the Arabic catalogue, since the readers word it in English; a
    // passed-over reason is appended exactly as the report carries it. There is no default label,
    // so a compiler can warn when a status is added without a text, and the empty string at the
    // end covers a value outside the enumerators.
    switch (file.status) {
    case S::imported: return importedSummary(file, arabic);
    case S::passedOver: return pick(arabic, "Not imported: ", "لم يُستورد: ") + file.reason;
    case S::refused: return pick(arabic, "Refused, nothing written: ", "مرفوض، لم يُكتب شيء: ") +
                                ReadRefusalText::shown(file.reason, arabic);
    case S::cancelled: return pick(arabic, "Cancelled, nothing written", "أُلغي، لم يُكتب شيء");
    }
    return {};
}

// Stacks the file name, the summary line, the changed rows and the refused rows in one frame. The
// parent owns the frame and the frame owns its labels, so the caller only has to place the result
// in a layout. The last two blocks appear only when they have lines.
QWidget* ImportReportDialog::buildFile(const ImportFileReport& file, QWidget* parent) const
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("reportFile"));
    // Red is for a file refused as a whole. An imported file with some refused rows keeps the grey
    // card and shows only those rows in red.
    const bool bad = file.status == ImportFileReport::Status::refused;
    // A light card in either theme: its texts are the card's dark ones.
    box->setStyleSheet(QStringLiteral("#reportFile { background: %1; border-radius: 8px; } #reportFile QLabel { color: #1F2937; }")
                           .arg(bad ? QStringLiteral("#FEF2F2") : QStringLiteral("#F3F4F6")));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* name = new QLabel(file.fileName, box);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    // A Latin file name would otherwise sit on the left of a right-to-left report.
    if (arabic_) name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(name);
    auto* line = new QLabel(summary(file, arabic_), box);
    line->setObjectName(QStringLiteral("reportSummary"));
    line->setWordWrap(true);
    if (bad) line->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    column->addWidget(line);
    const QList<RefusedRow>& refused = file.report.refused;
    QStringList rows;
    // The reason is filled in last, so a percent sign inside it is never taken for a placeholder.
    // With 60 refused rows the list has 50 lines followed by "and 10 more"; with exactly 50 the
    // closing line is absent.
    for (qsizetype i = 0; i < refused.size() && i < shownRefusedRows; ++i)
        rows << tr2("Row %1: %2", "الصف %1: %2").arg(refused[i].row).arg(refused[i].reason);
    if (refused.size() > shownRefusedRows)
        rows << tr2("and %1 more", "و%1 غيرها").arg(refused.size() - shownRefusedRows);
    // What each merged row changed, so a price typed in a spreadsheet is seen landing.
    const QList<ChangedRow>& changed = file.report.changed;
    QStringList changes;
    // Same cap as for refused rows. Product and description go into one arg() call, which replaces
    // both in a single pass; in two calls, a product name containing "%3" would swallow the
    // description.
    for (qsizetype i = 0; i < changed.size() && i < shownRefusedRows; ++i)
        changes << tr2("Row %1 (%2): %3", "الصف %1 (%2): %3")
                       .arg(changed[i].row)
                       .arg(changed[i].product, changed[i].describe(arabic_).join(QStringLiteral("; ")));
    if (changed.size() > shownRefusedRows)
        changes << tr2("and %1 more", "و%1 غيرها").arg(changed.size() - shownRefusedRows);
    if (!changes.isEmpty()) {
        auto* detail = new QLabel(changes.join(QLatin1Char('\n')), box);
        detail->setObjectName(QStringLiteral("reportChangedRows"));
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail->setStyleSheet(QStringLiteral("color: #1F2937; font-size: 12px;"));
        column->addWidget(detail);
    }
    // Built earlier but added after the changed rows, so the refused rows close the card.
    if (!rows.isEmpty()) {
        auto* detail = new QLabel(rows.join(QLatin1Char('\n')), box);
        detail->setObjectName(QStringLiteral("reportRefusedRows"));
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail->setStyleSheet(QStringLiteral("color: #B91C1C; font-size: 12px;"));
        column->addWidget(detail);
    }
    return box;
}

QString ImportReportDialog::tr2(const char* english, const char* arabic) const
{
    return pick(arabic_, english, arabic);
}

}  // namespace orvo
