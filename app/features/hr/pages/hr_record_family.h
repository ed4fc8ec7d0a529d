// What one family of people records declares for the record-page frame: how
// its records load, which texts the search looks at, what the filter keeps,
// how a record becomes a card, the empty state, what a tap and the card's
// buttons do, and the confirmation before a delete. Values made on the UI
// thread; load, searchTexts, groupOf and card also run on a worker.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

// One item of a card's detail line: the icon that leads it and its text.
struct HrCardItem {
    char16_t icon = 0;  // Material Icons code point; none: the text alone
    QString text;
    QColor color;  // the icon's and text's; invalid: the card's quiet ink
};

// What a card shows.
struct HrCard {
    QString title;
    QString subtitle;
    // Detail lines drawn in the subtitle's place, one under another, each
    // item led by its own icon; none: the subtitle's single line. The
    // subtitle still holds the details' words for whatever reads them.
    std::vector<std::vector<HrCardItem>> lines;
    QString alert;  // a red line under the subtitle (a failure the record carries); none when empty
    QStringList chips;  // small rounded labels at the trailing end
    bool chipsBelowSubtitle = false;  // the chips on a line of their own under the subtitle, from the reading start
    QColor chipColor;  // blue when invalid
    std::vector<QColor> chipColors;  // one chip's own colour, by its place; chipColor where none is given
    QString badge;   // a coloured label at the trailing end; none when empty
    QColor badgeColor;
    bool badgeBesideTitle = false;  // the badge right after the title, not at the trailing end
    char16_t icon = 0;  // Material Icons code point in the leading circle
    bool muted = false;  // drawn in grey (a past record)
    bool struck = false;  // the title struck through (a done task)
    // A date box in place of the icon circle: day above month.
    QString boxDay;
    QString boxMonth;
    bool heading = false;  // a group heading row, not a record
    // A letter in the leading circle in place of the icon, or in a circle
    // before a heading's title; none when empty.
    QString letter;
    QColor accent;  // the icon's colour; the module's violet when invalid
    // Bars under the subtitle, side by side: filled share 0..1 and colour.
    std::vector<std::pair<double, QColor>> bars;
    bool canComplete = false;  // shows the family's complete button
    // A card of its own on that button (an on/off switch): icon, colour and
    // tooltip in place of the family's check; none when 0.
    char16_t completeIcon = 0;
    QColor completeColor;
    QString completeTip;
};

// A card's move drawn as an icon button: the glyph, its colour and the tooltip.
struct HrCardButton {
    char16_t icon = 0;
    QColor color;
    QString tip;
};

// `actions`: the card's "Actions" button, opening the menu of its status moves.
enum class HrCardAction { open, edit, remove, complete, actions };

struct HrDeletion {
    QString confirmTitle;
    std::function<QString(const QVariant&)> confirmText;
    // True when a record was marked deleted; throws on failure.
    std::function<bool(const QVariant&)> remove;
    QString doneMessage;
};

struct HrRecordFamily {
    // Reads every record on a worker thread, over the worker's own connection
    // to `databasePath` (null when the family names no file).
    std::function<std::vector<QVariant>(AppDatabase* db)> load;
    QString databasePath;
    // Texts a search matches, case-insensitively, as parts. Worker thread.
    std::function<QStringList(const QVariant&)> searchTexts;
    // Whether a record stays under a filter value other than "all"; none:
    // no filter.
    std::function<bool(const QVariant&, const QString&)> matchesFilter;
    // The group heading of a record; records come grouped in load order, a
    // heading row before each group. None: no grouping.
    std::function<QString(const QVariant&)> groupOf;
    // The heading of a group from its first record and how many records it
    // shows; none: the group's key.
    std::function<QString(const QVariant& first, int count)> groupTitle;
    // The letter in a circle before a group's heading; none: no circle.
    std::function<QString(const QVariant& first)> groupLetter;
    std::function<HrCard(const QVariant&)> card;  // worker thread
    QString emptyTitle;
    char16_t emptyIcon = 0;  // Material Icons code point; a default when 0
    QString emptyHint;
    // A button under the empty state's lines (none when the text is empty):
    // what it opens answers like `edit`, the message when something was saved.
    QString emptyActionText;
    std::function<std::optional<QString>(QWidget* parent)> emptyAction;
    // The empty state's icon, title, hint and button text at once.
    void setEmptyState(char16_t icon, QString title, QString hint = {}, QString actionText = {})
    {
        emptyIcon = icon;
        emptyTitle = std::move(title);
        emptyHint = std::move(hint);
        emptyActionText = std::move(actionText);
    }
    // The empty state's two lines while a search text finds nothing; none:
    // the plain ones.
    std::function<std::pair<QString, QString>(const QString& search)> noMatchTexts;
    // Shown instead of the list in org-chart mode; none: no such mode.
    std::optional<QString> orgChartText;
    // A tap or the edit button: the message to show when something was saved.
    std::function<std::optional<QString>(QWidget* parent, const QVariant&)> edit;
    bool editButton = true;  // false: only a tap opens (a record that is only shown)
    bool alertLines = false;  // some cards carry an alert line, so rows differ in height
    std::optional<HrDeletion> deletion;
    // A green check on the cards that allow it ("Mark Complete"): true when
    // the record changed; the page reports a false answer.
    std::function<bool(const QVariant&)> complete;
    QString completeFailedMessage;
    // A card's button of that slot that only answers (its step is done
    // elsewhere): the message to show, or none to run `complete`.
    std::function<std::optional<QString>(const QVariant&)> completeNote;
    // The tooltips of the card's drawn buttons; an empty one shows none.
    QString editTip = QStringLiteral("Edit");
    QString deleteTip = QStringLiteral("Delete");
    QString completeTip = QStringLiteral("Mark Complete");
    // The complete button leads the card, in the place of the icon circle (a
    // tick box before the title), instead of standing with the trailing buttons.
    bool completeLeads = false;
    // Edit and delete buttons drawn disabled: there, but doing nothing yet.
    bool inertButtons = false;
    // Whether a tap on the card itself does what the edit button does.
    bool tapOpens = true;
    // Reads the records again whenever the search text changes, so rows
    // written elsewhere meanwhile show up before the search applies.
    bool reloadOnSearch = false;
};

}  // namespace orvo
