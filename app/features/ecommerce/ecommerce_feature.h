// The e-commerce module's switch. Besides its local row it writes the switch
// into the signed-in account's remote database, so the online store sees it.
// The remote write runs on a worker; the local row is written only after it
// succeeded, so a failed switch changes nothing. UI thread otherwise.
#pragma once

#include "app/features/core/stored_feature.h"

namespace orvo {

class PostgresService;

class EcommerceFeature : public StoredFeature {
public:
    // `account` reaches the signed-in account's databases; it outlives the switch.
    EcommerceFeature(File file, const PostgresService& account);

    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;
    void disable() override;

    // Sets the "ecommerce" row of the account database's `public.schema_features`
    // on, creating it when missing. BLOCKS on the server: call it off the UI thread.
    // Throws on failure.
    static void applyPostgresSchema(const PostgresService& account, const QString& databaseName);

private:
    void finishEnable(const std::optional<QString>& user);

    const PostgresService& account_;
};

}  // namespace orvo
