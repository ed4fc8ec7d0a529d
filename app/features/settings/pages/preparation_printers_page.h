// The kitchen and bar printers that get a ticket for each new order: listed
// in printing order, added, edited, soft-deleted (left for the sync to push)
// and test-printed. System printers are listed and tickets printed on
// workers; everything else is short local work on the UI thread. Owned by the
// navigator that shows it.
#pragma once

#include "app/data/tables/restaurant_tables.h"
#include "app/features/settings/pages/settings_services.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class PreparationPrinterFormDialog;

class PreparationPrintersPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<AppDatabase&()> database;  // the services' file by default
    };

    explicit PreparationPrintersPage(SettingsServices services, Options options = {}, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<db::PreparationPrinter>& printers() const { return printers_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] PreparationPrinterFormDialog* formDialog() const;
    [[nodiscard]] QMessageBox* deleteDialog() const;
    // The card texts under each name, in list order.
    [[nodiscard]] QStringList subtitles() const;

    void load();
    // Reads the categories and (on a worker) the system printers, then opens the form.
    void addOrEdit(const std::optional<db::PreparationPrinter>& existing = std::nullopt);
    void deletePrinter(const db::PreparationPrinter& printer);
    // Runs `write`, then reads the list again; a failed write is logged as
    // `failure` and shown, and the list stays.
    void writeThenLoad(const QString& failure, const std::function<void()>& write);
    void testPrint(const db::PreparationPrinter& printer);

    // "80 mm • Auto-print on new order • All categories".
    [[nodiscard]] static QString subtitle(const db::PreparationPrinter& printer, bool english);

signals:
    // A test print was handed over (or failed, with the reason shown).
    void testPrintFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAddButton();
    void render();
    QWidget* printerCard(const db::PreparationPrinter& printer);
    void store(const std::optional<db::PreparationPrinter>& existing);
    void showError(const QString& message);
    [[nodiscard]] AppDatabase& database() const;
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsServices services_;
    Options options_;
    bool english_ = true;
    bool loading_ = true;
    std::vector<db::PreparationPrinter> printers_;
    QVBoxLayout* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPointer<PreparationPrinterFormDialog> form_;
    QPointer<QMessageBox> confirm_;
};

}  // namespace orvo
