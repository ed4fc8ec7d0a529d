// A user-name field that suggests accounts of the remote directory while the
// user types (2 characters or more) and accepts only a name chosen from the
// suggestions or confirmed by the directory on Enter. Only the latest search
// is shown: an earlier one that answers late is dropped. The suggestions float
// on a card over the field's window; a press anywhere outside the card closes
// it. It asks the directory it is made with. UI thread.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"

#include <QLineEdit>
#include <QPointer>

class QListWidget;

namespace orvo {

class BusySpinner;

class SupabaseUsernameAutocomplete : public QLineEdit {
    Q_OBJECT
public:
    explicit SupabaseUsernameAutocomplete(SupabaseUserService users, QWidget* parent = nullptr);
    ~SupabaseUsernameAutocomplete() override;

    // The form's check: empty passes, else only the confirmed name.
    [[nodiscard]] QString validationError() const;
    [[nodiscard]] const QString& confirmedUsername() const { return confirmed_; }
    [[nodiscard]] const QList<UserProfile>& suggestions() const { return suggestions_; }
    [[nodiscard]] bool isPanelOpen() const;
    [[nodiscard]] bool isSearching() const { return searching_; }
    [[nodiscard]] bool isValidating() const { return validating_; }
    // The list of the open panel (rows carry the user name in Qt::UserRole).
    [[nodiscard]] QListWidget* suggestionList() const;
    void selectSuggestion(const QString& username);
    // Whether the typed name is in the directory now: asked at each save, as
    // a name confirmed earlier may have left it since.
    void checkTyped(std::function<void(bool exists)> answer);

signals:
    void directoryRefused(const QString& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Panel;

    void onTextChanged(const QString& text);
    void search(const QString& text);
    void validateTyped();
    void askDirectory(const QString& name, std::function<void(bool exists)> answer);
    void openPanel();
    void closePanel();
    void refreshBusy();

    SupabaseUserService users_;
    QList<UserProfile> suggestions_;
    QString confirmed_;
    bool selecting_ = false;
    bool searching_ = false;
    bool validating_ = false;
    int searchToken_ = 0;
    QPointer<Panel> panel_;
    BusySpinner* spinner_ = nullptr;
};

}  // namespace orvo
