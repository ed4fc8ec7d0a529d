// The warehouse stock page's export: format, columns, a confirmation before
// pictures, the export on a worker, then the file shown in the file manager
// and a message. The page owns the flow and follows `exportingChanged` to
// grey its menu entry. Every step checks the page still exists. UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvo {

class WarehouseStockExportFlow : public QObject {
public:
    using OpenFolder = std::function<void(const QString& path)>;

    WarehouseStockExportFlow(QWidget* page, bool arabic, OpenFolder openFolder = {});

    void start();
    [[nodiscard]] bool isExporting() const { return exporting_; }
    std::function<void(bool)> exportingChanged;

    // Opens the file manager on the file's folder; never throws.
    static void openFolderAndSelectFile(const QString& path);

private:
    void askColumns(int format);
    void confirmImages(int format, const QSet<QString>& keys);
    void run(int format, const QSet<QString>& keys);
    void setExporting(bool exporting);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    QPointer<QWidget> page_;
    bool arabic_;
    OpenFolder openFolder_;
    bool exporting_ = false;
};

}  // namespace orvo
