// The "Company" category of the settings hub: the business name, the server
// name and the logo that head every receipt, kept in the settings row. A
// newly picked logo is an edit even when its bytes equal the stored ones. A
// picked file is decoded and reduced on a worker, within a size limit, and
// refused when it is no image. UI thread; the hub owns the page.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/pages/settings_services.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class AppDatabase;

class CompanySettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    struct Options {
        std::function<AppDatabase&()> database;  // the services' file by default
        // The path of one chosen image, or null when the user cancelled.
        std::function<std::optional<QString>(QWidget* parent)> pickImage;
    };

    CompanySettingsPage(const SettingsServices& services, const SettingsPageContext& context, Options options = {},
                        QWidget* parent = nullptr);

    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveSettings(std::function<void(bool saved)> done) override;
    void reload() override;

    [[nodiscard]] QLineEdit* companyNameField() const { return companyName_; }
    [[nodiscard]] QLineEdit* serverNameField() const { return serverName_; }
    [[nodiscard]] QPushButton* uploadButton() const { return upload_; }
    [[nodiscard]] QPushButton* removeButton() const { return remove_; }
    [[nodiscard]] const std::optional<QByteArray>& logo() const { return logo_; }
    [[nodiscard]] bool isPicking() const { return picking_; }

    void pickLogo();
    void removeLogo();

    // The picked file reduced for the receipt; throws when it cannot be read
    // or is no image within the decoding limit.
    [[nodiscard]] static QByteArray reduceLogo(const QString& path, bool english = true);

signals:
    // A pick ended: taken, refused or cancelled.
    void logoPickFinished();

private:
    void build();
    void render();
    void edited();
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsPageContext context_;
    Options options_;
    bool english_ = true;
    QString companyBaseline_;
    QString serverBaseline_;
    std::optional<QByteArray> logo_;
    // Each picked or removed logo is a new one: compared by identity, not bytes.
    int logoGeneration_ = 0;
    int logoBaseline_ = 0;
    bool picking_ = false;
    QLineEdit* companyName_ = nullptr;
    QLineEdit* serverName_ = nullptr;
    QLabel* logoBox_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace orvo
