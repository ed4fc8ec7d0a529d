// The question a contact push asks when its phone number or user name is
// already another remote contact's: edit either phone (with its country),
// pick other user names, keep both, or cancel, each saying what it does to
// the other device's contact. The sync goes on meanwhile, the clashing
// contact set aside; English only. The user-name fields ask the directory the
// dialog is made with. UI thread.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/sync_screens/widgets/sync_conflict_dialog_base.h"
#include "app/services/sync/sync_conflict_records.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvo {

class CountryPicker;
class SupabaseUsernameAutocomplete;

class ContactSyncConflictDialog : public SyncConflictDialogBase {
    Q_OBJECT
public:
    ContactSyncConflictDialog(ContactConflictInfo info, SupabaseUserService users, QWidget* parent = nullptr);

    // Shows the dialog over `parent`'s window and returns the answer; none
    // when the dialog went away without one.
    [[nodiscard]] static std::optional<ContactConflictResolutionResult> ask(QWidget* parent,
                                                                            const ContactConflictInfo& info,
                                                                            const SupabaseUserService& users);
    // Shows it without waiting; `done` hears the answer, or none when it went away without one.
    static void present(QWidget* parent, const ContactConflictInfo& info, const SupabaseUserService& users,
                        std::function<void(std::optional<ContactConflictResolutionResult>)> done);

    [[nodiscard]] const std::optional<ContactConflictResolutionResult>& answer() const { return answer_; }
    // The refusal "Resolve" shows, or none when the edits resolve the clash.
    [[nodiscard]] std::optional<QString> validateResolution() const;
    [[nodiscard]] ContactConflictResolutionResult buildResolutionResult() const;

    [[nodiscard]] QLineEdit* phoneField(bool local) const { return side(local).phone; }
    [[nodiscard]] CountryPicker* countryPicker(bool local) const { return side(local).country; }
    // Null unless user names clash.
    [[nodiscard]] SupabaseUsernameAutocomplete* usernameField(bool local) const { return side(local).username; }
    [[nodiscard]] QString usernameError(bool local) const;
    [[nodiscard]] const std::optional<QString>& currentPhone(bool local) const { return side(local).current; }

    // The forms the change tests compare: spaces out / trimmed and lower-cased.
    [[nodiscard]] static QString normalizePhone(const std::optional<QString>& phone);
    [[nodiscard]] static QString normalizeUsername(const std::optional<QString>& username);

protected:
    void onCancel() override;
    void onKeepBoth() override;
    void onResolve() override;

private:
    struct Side {
        QLineEdit* phone = nullptr;
        CountryPicker* country = nullptr;
        SupabaseUsernameAutocomplete* username = nullptr;
        QLabel* usernameError = nullptr;
        std::optional<QString> initialPhone;
        std::optional<QString> current;
        std::optional<QString> initialUsername;
    };
    struct Changes {
        bool localPhone = false, remotePhone = false, localUser = false, remoteUser = false;
    };

    [[nodiscard]] const Side& side(bool local) const { return local ? local_ : remote_; }
    void buildSide(Side& s, bool local);
    void buildPhoneRow(Side& s, QWidget* box, QVBoxLayout* column);
    void buildUsernameField(Side& s, bool local, QWidget* box, QVBoxLayout* column);
    void startSide(Side& s);
    void removeNonDigits(QLineEdit* field);
    void updatePhone(Side& s);
    [[nodiscard]] QString usernameText(const Side& s) const;
    [[nodiscard]] std::optional<QString> usernameFieldError(const Side& s) const;
    [[nodiscard]] bool validateUsernameFields();
    [[nodiscard]] Changes changes() const;

    ContactConflictInfo info_;
    SupabaseUserService users_;
    Side local_;
    Side remote_;
    std::optional<ContactConflictResolutionResult> answer_;
};

}  // namespace orvo
