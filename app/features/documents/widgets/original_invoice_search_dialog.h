// The till's first step of a return: the documents a return can be made
// against with their return status, narrowed by number, customer or type,
// and the return dialog for the chosen one; optionally the way to a credit
// note without an original. It accepts when a return or note was created,
// so the till reloads its documents. The list loads on a worker with its
// own connection; an answer after the dialog closed is dropped. UI thread.
#pragma once

#include "app/features/documents/services/return_search_service.h"
#include "app/features/documents/widgets/unreferenced_return_dialog.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace orvo {

class AppDatabase;

class OriginalInvoiceSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Runs a modal child dialog; true when it created a document.
    using ReturnRunner = std::function<bool(QWidget* parent, const Invoice& original)>;
    using UnreferencedRunner = std::function<bool(QWidget* parent)>;

    OriginalInvoiceSearchDialog(AppDatabase& db, bool allowUnreferencedReturns, std::optional<QString> posSessionId,
                                UnreferencedReturnDialog::CustomerPicker customerPicker, QWidget* parent = nullptr);

    // Replace the child dialogs (tests, or another opener).
    void setReturnRunner(ReturnRunner runner) { returnRunner_ = std::move(runner); }
    void setUnreferencedRunner(UnreferencedRunner runner) { unreferencedRunner_ = std::move(runner); }

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] const std::vector<const Invoice*>& filteredInvoices() const { return filtered_; }
    [[nodiscard]] InvoiceReturnStatus returnStatus(qint64 id) const;
    void setSearchText(const QString& text);
    // Title, badge, subtitle and amount of a listed row, as shown.
    [[nodiscard]] QStringList rowTexts(int row) const;
    void selectInvoice(int row);
    void openUnreferencedReturn();
    [[nodiscard]] QWidget* unreferencedButton() const { return unreferencedButton_; }
    // The return its own child dialogs stored, once one did.
    [[nodiscard]] std::optional<qint64> createdReturnId() const { return createdReturnId_; }

    // "5/3/2025": day, month, year without leading zeros.
    [[nodiscard]] static QString formatDate(const QDateTime& date);

signals:
    void loaded();

private:
    [[nodiscard]] QString text(const char* key) const;
    void startLoading();
    void showLoaded(ReturnCandidates candidates);
    void rebuildList();
    QWidget* buildRow(const Invoice& invoice);

    AppDatabase& db_;
    bool allowUnreferenced_;
    std::optional<QString> posSessionId_;
    UnreferencedReturnDialog::CustomerPicker customerPicker_;
    ReturnRunner returnRunner_;
    UnreferencedRunner unreferencedRunner_;
    bool arabic_ = false;
    bool loading_ = true;
    std::optional<qint64> createdReturnId_;
    std::vector<Invoice> all_;
    std::vector<const Invoice*> filtered_;  // into all_
    QHash<qint64, InvoiceReturnStatus> statuses_;

    QLineEdit* search_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* unreferencedButton_ = nullptr;
};

}  // namespace orvo
