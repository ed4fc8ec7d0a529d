// A user-name field that suggests accounts of the remote directory while the
// user types (2 characters or more) and accepts only a name chosen from the
// suggestions or confirmed by the directory on Enter. Only the latest search
// is shown: an earlier one that answers late is dropped. UI thread.
#pragma once

#include "app/features/contacts/services/supabase_user_service.h"

#include <QLineEdit>

class QListWidget;

namespace orvo {

class SupabaseUsernameAutocomplete : public QLineEdit {
    Q_OBJECT
public:
    explicit SupabaseUsernameAutocomplete(QWidget* parent = nullptr);
    ~SupabaseUsernameAutocomplete() override;

    // The form's check: empty passes, else only the confirmed name.
    [[nodiscard]] QString validationError() const;
    [[nodiscard]] const QString& confirmedUsername() const { return confirmed_; }
    [[nodiscard]] const QList<UserProfile>& suggestions() const { return suggestions_; }
    [[nodiscard]] bool isPanelOpen() const;
    void selectSuggestion(const QString& username);

signals:
    void directoryRefused(const QString& message);

private:
    void onTextChanged(const QString& text);
    void search(const QString& text);
    void validateTyped();
    void openPanel();
    void closePanel();

    QList<UserProfile> suggestions_;
    QString confirmed_;
    bool selecting_ = false;
    int searchToken_ = 0;
    QListWidget* panel_ = nullptr;
};

}  // namespace orvo
