// The side panel of the contacts page for the selected contact: its details
// (profile, information rows, attendance, the three figures, its newest
// notes), or its orders,
// statement or chat view. Figures are read for the contact's id and a late
// answer for an earlier selection is dropped. UI thread; owned by the page.
#pragma once

#include "app/models/contact.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class QShortcut;

namespace orvo {

class AppDatabase;
class ContactNotesSection;

struct ContactFigures {
    qint64 orderCount = 0;
    qint64 openTaskCount = 0;
    double balanceUsd = 0;  // what the contact owes, in USD
    QMap<QString, int> attendance;  // this month's records by status, with "total"
};

class ContactSidePanel : public QWidget {
    Q_OBJECT
public:
    enum class View { details, orders, statement, document, chat };
    // Reads a contact's figures; answers once, possibly later, on the UI thread.
    using FiguresSource = std::function<void(const QString& contactId, std::function<void(ContactFigures)> done)>;

    // Notes and tasks are read in `db`; without one there are none.
    ContactSidePanel(FiguresSource source, AppDatabase* db, QWidget* parent = nullptr);

    // A new selection: figures reset and read afresh, back to the details view.
    void showContact(const Contact& contact);
    // The same contact with new values (a save), figures kept.
    void updateContact(const Contact& contact);
    void reloadFigures();
    // The attendance card's tap: the contact's attendance history.
    void openAttendance();
    void setView(View view);
    // The chat view: the title while it loads, then the conversation.
    void showChatLoading(const QString& title);
    void showChatOpen(const QString& title, const QString& conversationId);

    [[nodiscard]] View view() const { return view_; }
    [[nodiscard]] const Contact& contact() const { return contact_; }
    [[nodiscard]] bool figuresLoading() const { return loading_; }
    [[nodiscard]] const ContactFigures& figures() const { return figures_; }
    [[nodiscard]] ContactNotesSection* notesSection() const { return notes_; }

    // Texts the figures show.
    [[nodiscard]] static QString balanceText(double balanceUsd);
    [[nodiscard]] static QString attendanceText(const QMap<QString, int>& stats, bool loading);

signals:
    void closeRequested();
    void fullViewRequested();
    // "View All" of the notes: the details page on its Notes tab.
    void notesViewRequested();
    void chatRequested(const Contact& contact);
    void chatClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The details view is built once; a selection or its figures only set
    // texts, pictures and visibility. The other views are built when shown.
    struct InfoRow {
        QPushButton* line = nullptr;
        QLabel* text = nullptr;
    };
    struct Tile {
        QPushButton* button = nullptr;
        QLabel* icon = nullptr;
        QLabel* value = nullptr;
        QColor tone;
    };
    void buildDetails();
    // A new edge-to-edge view, now the content_ shown; its column.
    QVBoxLayout* newView();
    void buildOrders();
    void buildStatement();
    void buildDocument();
    void buildChat();
    QWidget* header(const QString& title, bool backButton, std::function<void()> back);
    QWidget* detailsBar(QWidget* parent);
    QWidget* profileCard(QWidget* parent);
    QWidget* infoRows(QWidget* parent);
    QWidget* attendanceCard(QWidget* parent);
    QWidget* figureRow(QWidget* parent);
    Tile figureTile(QWidget* parent, const QString& caption, char16_t glyph, const QColor& colour,
                    std::function<void()> tap, const QString& objectName);
    void setTileColour(Tile& tile, char16_t glyph, const QColor& colour);
    void tapOrders();
    void tapTasks();
    void refreshDetails();
    void refreshProfile();
    void refreshInfoRows();
    void refreshFigures();
    void settleLayout();
    void rebuild();
    // Back from a pushed view (orders, statement, a document): its back arrow, Escape, Alt+Left.
    void goBack();
    void buildBackKeys();

    FiguresSource source_;
    AppDatabase* db_ = nullptr;
    Contact contact_;
    ContactFigures figures_;
    bool loading_ = false;
    quint64 generation_ = 0;
    View view_ = View::details;
    QPointer<QWidget> attendanceCard_;
    qint64 documentId_ = 0;  // the document the statement opened
    QString chatTitle_;
    std::optional<QString> conversationId_;
    QVBoxLayout* layout_ = nullptr;
    QList<QShortcut*> backKeys_;
    QWidget* details_ = nullptr;
    QScrollArea* detailsScroll_ = nullptr;  // the details' body, whose width the panel keeps
    QPointer<QWidget> content_;  // the orders, statement or chat view while shown

    std::vector<QWidget*> laidOut_;  // the details' widgets with layouts, innermost first
    QLabel* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* typeChip_ = nullptr;
    QLabel* idChip_ = nullptr;
    QWidget* infoCard_ = nullptr;
    // Why a contact without a user name offers no Message.
    QLabel* noUsername_ = nullptr;
    InfoRow username_, phone_, email_, address_, position_;
    QLabel* attendanceValue_ = nullptr;
    ContactNotesSection* notes_ = nullptr;
    Tile orders_, tasks_, balance_;
    // What the kept widgets show, so an unchanged look is not set again.
    std::optional<bool> shownIndividual_;
    std::optional<std::pair<QByteArray, bool>> shownAvatar_;
    std::optional<bool> shownOwes_;
};

}  // namespace orvo
