// The main repository over the business database, split by aspect: contacts,
// products, catalogue extras (custom fields, vendors, categories, images),
// documents (create, pay, read), deliveries and receiving, settings. It holds
// nothing but the database of the moment: `DataService::current()` binds the
// open per-user database (UI thread); a worker binds its own connection with
// `DataService(*AppDatabase::open(path))`.
#pragma once

#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/delivery_data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/data_service/settings_data_service.h"

#include <QFuture>
#include <QString>

#include <vector>

namespace orvo {

class DataService {
public:
    explicit DataService(AppDatabase& db) : db_(db) {}
    [[nodiscard]] static DataService current() { return DataService(AppDatabase::getInstance()); }

    [[nodiscard]] ContactDataService contacts() const { return ContactDataService(db_); }
    [[nodiscard]] ProductDataService products() const { return ProductDataService(db_); }
    [[nodiscard]] CatalogueDataService catalogue() const { return CatalogueDataService(db_); }
    [[nodiscard]] DocumentDataService documents() const { return DocumentDataService(db_); }
    [[nodiscard]] DocumentReader documentReader() const { return DocumentReader(db_); }
    [[nodiscard]] DeliveryDataService deliveries() const { return DeliveryDataService(db_); }
    [[nodiscard]] SettingsDataService settings() const { return SettingsDataService(db_); }
    [[nodiscard]] AppDatabase& database() const { return db_; }

    // The till's catalogue load on a worker thread with its own connection to
    // the file at `databasePath`: a large catalogue takes longer than the UI
    // thread may wait.
    [[nodiscard]] static QFuture<std::vector<Product>> loadProductsOnWorker(const QString& databasePath);
    // The contacts not deleted (loadContacts), read the same way: a sync's
    // pull announces each of its commits to the pages that list them.
    [[nodiscard]] static QFuture<std::vector<Contact>> loadContactsOnWorker(const QString& databasePath);

private:
    AppDatabase& db_;
};

}  // namespace orvo
