// The warehouse stock page's export: format, columns, a confirmation before
// pictures, the export on a worker, then the file shown in the file manager
// (through the platform layer) and a message. The page owns the flow and follows `exportingChanged` to
// grey its menu entry. Every step checks the page still exists. UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvo {

class WarehouseStockExportFlow : public QObject {
public:
    WarehouseStockExportFlow(QWidget* page, bool arabic);

    void start();
    [[nodiscard]] bool isExporting() const { return exporting_; }
    std::function<void(bool)> exportingChanged;

private:
    void askColumns(int format);
    void confirmImages(int format, const QSet<QString>& keys);
    void run(int format, const QSet<QString>& keys);
    void setExporting(bool exporting);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    QPointer<QWidget> page_;
    bool arabic_;
    bool exporting_ = false;
};

}  // namespace orvo
