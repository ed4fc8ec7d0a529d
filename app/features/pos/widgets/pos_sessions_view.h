// The history of the till's cash sessions, newest first, filtered to all,
// open or closed ones: a card per session with its opening balance, sales
// and orders, and for a closed one its counted balance and discrepancy; a
// tap opens the session's details, where a closed session's summary prints
// again as it printed at closing. It only reads.
// UI thread; the page that hosts it owns it; the file must outlive it.
#pragma once

#include "app/data/tables/sales_tables.h"
#include "app/features/pos/services/cash_session_rows.h"
#include "app/features/pos/widgets/session_summary_printing.h"

#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

// One session's card; its sales figures are read when it is made.
class PosSessionsViewCard : public QFrame {
    Q_OBJECT
public:
    PosSessionsViewCard(AppDatabase& db, db::PosSession session, QWidget* parent = nullptr);
    [[nodiscard]] const db::PosSession& session() const { return session_; }
    [[nodiscard]] bool isOpen() const { return !session_.closedAt.has_value(); }
    [[nodiscard]] std::optional<double> salesTotal() const { return salesTotal_; }
    [[nodiscard]] std::optional<qint64> orderCount() const { return orderCount_; }
    // actual - stored expected for a closed session when both are stored and differ.
    [[nodiscard]] std::optional<double> discrepancy() const;
    [[nodiscard]] QString statValue(const QString& label) const;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build();
    void addStat(QLayout* row, const QString& label, const QString& value, const QColor& color = QColor());

    db::PosSession session_;
    std::optional<double> salesTotal_;
    std::optional<qint64> orderCount_;
    std::vector<std::pair<QString, QLabel*>> stats_;
};

// The full figures of one session and its cash movements.
class PosSessionsViewDetails : public QDialog {
    Q_OBJECT
public:
    // Reads the figures; throws when they cannot be read.
    PosSessionsViewDetails(AppDatabase& db, const db::PosSession& session, QWidget* parent = nullptr);
    [[nodiscard]] QString rowValue(const QString& label) const;
    [[nodiscard]] bool hasRow(const QString& label) const;
    [[nodiscard]] int movementRowCount() const { return movementRows_; }
    // The figures shown (a closed session's expected balance as stored) and its count.
    [[nodiscard]] const CashSessionSummary& summary() const { return summary_; }
    [[nodiscard]] const std::optional<CashSessionCount>& count() const { return count_; }
    [[nodiscard]] QPushButton* printButton() const { return print_; }
    // Offers "Print summary", which emits printRequested.
    void enablePrint();

signals:
    void printRequested();

private:
    void addRow(QVBoxLayout* column, const QString& label, const QString& value, bool bold = false,
                const QColor& color = QColor());

    CashSessionSummary summary_;
    std::optional<CashSessionCount> count_;
    std::vector<std::pair<QString, QLabel*>> rows_;
    QPushButton* print_ = nullptr;
    int movementRows_ = 0;
};

class PosSessionsView : public QWidget {
    Q_OBJECT
public:
    enum class Filter { all, open, closed };

    explicit PosSessionsView(AppDatabase& db, QWidget* parent = nullptr);

    // Reads the sessions again; a failed read keeps the previous list.
    void reload();
    void setFilter(Filter filter);
    [[nodiscard]] Filter filter() const { return filter_; }
    [[nodiscard]] static std::vector<db::PosSession> filtered(const std::vector<db::PosSession>& sessions, Filter filter);
    [[nodiscard]] std::vector<PosSessionsViewCard*> cards() const;
    [[nodiscard]] QLabel* emptyLabel() const { return empty_; }
    [[nodiscard]] QPushButton* filterChip(Filter filter) const;
    // The details of `session`; nullptr when its figures could not be read.
    // A closed session's details offer "Print summary".
    PosSessionsViewDetails* showDetails(const db::PosSession& session);
    // Where a printed summary goes; by default the system print dialog.
    void setPrinter(SessionSummaryPrinter printer) { printer_ = std::move(printer); }

private:
    void buildHeader(QVBoxLayout* column);
    void rebuildList();

    AppDatabase& db_;
    std::vector<db::PosSession> sessions_;
    Filter filter_ = Filter::all;
    std::vector<QPushButton*> chips_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    SessionSummaryPrinter printer_ = printSessionSummaryThroughDialog;
};

}  // namespace orvo
