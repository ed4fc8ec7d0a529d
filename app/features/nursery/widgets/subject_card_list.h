// The subjects of the event attendance page by status: a chip per section
// and a card per subject, in a scroll area. Cards are built as they come
// near the view: the first screenful at once, more a few at a time on later
// turns of the event loop while the list's end is near. A list being
// replaced is hidden and deleted a few cards a turn. So a day of hundreds of
// subjects never holds the UI thread for long. Up and Down on a card's
// button go to the same button of the card above or below (Left and Right
// stay between the card's own buttons). UI thread; owned by the page.
#pragma once

#include "app/features/nursery/widgets/subject_attendance_card.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace orvo {

class SubjectCardList : public QScrollArea {
public:
    struct Section {
        QString title;
        QColor color;
        const char* name = "";
        std::vector<SubjectAttendanceCard::Data> cards;
    };
    // Connects a new card's signals; called once per card as it is built.
    using Wire = std::function<void(SubjectAttendanceCard* card)>;

    static constexpr int kFirstWidgets = 10;
    static constexpr int kWidgetsPerTurn = 6;
    // More cards are built while the list's end is this close to the view.
    static constexpr int kBuildAheadPx = 400;

    SubjectCardList(std::vector<Section> sections, Wire wire, QWidget* parent = nullptr);

    // True while a build of more cards is queued.
    [[nodiscard]] bool pending() const { return queued_; }
    [[nodiscard]] int builtCount() const { return int(next_); }
    [[nodiscard]] int itemCount() const { return int(items_.size()); }
    // Scrolls to `offset`, where the list this one replaces was, building the
    // cards down to there: a reload after an action leaves the view in place.
    void keepOffset(int offset);
    // The card of `subjectId`, built with those before it when not built
    // yet; none when the list does not hold it.
    [[nodiscard]] SubjectAttendanceCard* cardOf(qint64 subjectId);
    // Hides the list, moves it under `holder` (out of the page's children, so
    // nothing finds its old cards) and deletes it over the next turns of the
    // event loop; deleting the holder deletes whatever is left.
    void retire(QWidget* holder);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        int section = 0;
        int card = -1;  // -1: the section's chip
        qint64 subjectId = 0;
    };
    void buildSome(int count);
    // Queues a build when unbuilt cards remain and the list's end is near.
    void buildAheadIfNear();
    QWidget* build(const Item& item);
    // Moves to the kept offset once the content reaches it.
    void applyKeptOffset();
    // The keys from `button` to the like button of the card `step` cards on.
    bool moveKeys(QWidget* button, int step);

    std::vector<Section> sections_;
    Wire wire_;
    std::vector<Item> items_;
    std::size_t next_ = 0;
    bool queued_ = false;
    int keptOffset_ = -1;
    bool keeping_ = false;
    QWidget* inner_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

}  // namespace orvo
