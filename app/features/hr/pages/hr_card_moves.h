// The status moves of a record page's cards: a card whose record allows
// moves (requisition approval, application stages, interview completion,
// offer answers, task ticks) shows an "Actions" button opening their menu;
// a right-click on the card opens the same menu. A move asks
// first when it says so, runs, shows its message in the shell's snackbar and
// reloads; a move that finds no row says the record is gone; a failure
// shows "Error: " and the reason. UI thread; the helper is a child of its
// page.
#pragma once

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class HrRecordPage;

struct HrCardMove {
    QString label;
    // A question before the move: title, text, the "no" and "yes" labels;
    // none: no question.
    std::optional<QStringList> question;
    // Runs the move: the message to show, none for no message (the user
    // stepped back). False from the service is the caller's to turn into
    // HrCardMoves::goneMessage. Throws on failure.
    std::function<std::optional<QString>(QWidget* parent)> run;
    // A Material glyph before the label in its colour; none when 0.
    char16_t icon = 0;
    QColor iconColor;
    bool dividerAfter = false;  // a line under the entry in the menu
    // A further move offered once this one succeeded (asked with its own
    // question); none: nothing more to offer.
    std::function<std::optional<HrCardMove>()> then;
};

class HrCardMoves : public QObject {
    Q_OBJECT
public:
    using MovesOf = std::function<std::vector<HrCardMove>(const QVariant& record)>;
    // Answers a question: true to go on.
    using Ask = std::function<bool(QWidget* parent, const QStringList& question)>;

    static inline const QString goneMessage = QStringLiteral("Error: this record no longer exists");

    // Installs the menu on `page`'s cards.
    static HrCardMoves* attach(HrRecordPage* page, MovesOf movesOf);
    // The helper `attach` installed on `page`, or none.
    [[nodiscard]] static HrCardMoves* of(HrRecordPage* page);

    [[nodiscard]] std::vector<HrCardMove> movesAt(int row) const;
    // Runs the move labelled `label` of shown row `row`; false when there is none.
    bool run(int row, const QString& label);
    void setAsk(Ask ask) { ask_ = std::move(ask); }
    // The moves as icon buttons on the card (each move's glyph, colour and
    // label as its tooltip) in place of the "Actions" button.
    void showAsButtons();
    // The moves menu while it is open (from the button or a right-click).
    [[nodiscard]] QMenu* openMenu() const { return menu_; }

private:
    HrCardMoves(HrRecordPage* page, MovesOf movesOf);
    void showMenu(const QPoint& pos);
    void popUpMenu(int row, const QPoint& globalPos);
    void runMove(const HrCardMove& move);

    HrRecordPage* page_;
    MovesOf movesOf_;
    Ask ask_;
    QPointer<QMenu> menu_;
};

}  // namespace orvo
