/*
 * Turns edits of the field into directory searches and shows the answers in a floating list below
 * it. A name becomes confirmed in two ways: by a click on a suggestion, or by Enter once the
 * directory answers that it exists. confirmed_ holds the accepted name, searchToken_ numbers the
 * searches so that old answers can be told from the latest, and selecting_ mutes onTextChanged
 * while a pick sets the text.
 */
#include "app/features/contacts/widgets/username_autocomplete.h"

#include "app/core/app_logger.h"

#include <QListWidget>

namespace orvo {

SupabaseUsernameAutocomplete::SupabaseUsernameAutocomplete(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("usernameField"));
    setPlaceholderText(QStringLiteral("Search for username..."));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &SupabaseUsernameAutocomplete::onTextChanged);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        closePanel();
        validateTyped();
    });
}

// The panel is created without a parent, so Qt's child cleanup would not free it.
SupabaseUsernameAutocomplete::~SupabaseUsernameAutocomplete() { delete panel_; }

// Compares the trimmed text, letter case included: with "anna" confirmed, " anna " passes, while
// "ann" and "Anna" give the message.
QString SupabaseUsernameAutocomplete::validationError() const
{
    const QString t = text().trimmed();
    if (!t.isEmpty() && t != confirmed_) return QStringLiteral("Please select a username from the suggestions.");
    return {};
}

void SupabaseUsernameAutocomplete::onTextChanged(const QString& value)
{
    if (selecting_) return;
    const QString t = value.trimmed();
    if (t.isEmpty()) {
        // Moving the token on makes a search still under way stale, so its answer cannot reopen
        // the panel over an empty field.
        ++searchToken_;
        closePanel();
        confirmed_.clear();
        return;
    }
    if (t != confirmed_) confirmed_.clear();
    if (t.size() < 2) {
        ++searchToken_;
        closePanel();
        return;
    }
    search(t);
}

void SupabaseUsernameAutocomplete::search(const QString& t)
{
    const int token = ++searchToken_;
    SupabaseUserService::instance().searchUsersByName(t, this, [this, token](QList<UserProfile> found) {
        if (token != searchToken_) return;  // a newer search has started
        suggestions_ = found;
        if (suggestions_.isEmpty()) closePanel();
        else openPanel();
    });
}

void SupabaseUsernameAutocomplete::validateTyped()
{
    const QString t = text().trimmed();
    if (t.isEmpty() || t == confirmed_) return;
    SupabaseUserService::instance().usernameExists(t, this, [this, t](bool exists) {
        if (exists) {
            confirmed_ = t;
            return;
        }
        clear();
        confirmed_.clear();
        emit directoryRefused(QStringLiteral("Username does not exist in Supabase. Please select from the suggestions."));
    });
}

void SupabaseUsernameAutocomplete::selectSuggestion(const QString& username)
{
    // setText emits textChanged before it returns; without the flag onTextChanged would start a
    // search for the name just picked.
    selecting_ = true;
    suggestions_.clear();
    setText(username);
    confirmed_ = username;
    closePanel();
    clearFocus();
    selecting_ = false;
}

bool SupabaseUsernameAutocomplete::isPanelOpen() const { return panel_ && panel_->isVisible(); }

void SupabaseUsernameAutocomplete::openPanel()
{
    closePanel();
    panel_ = new QListWidget;
    panel_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    panel_->setObjectName(QStringLiteral("usernameSuggestions"));
    for (const UserProfile& p : suggestions_) {
        const QString display = p.displayName.isEmpty() ? p.username : p.displayName;
        auto* item = new QListWidgetItem(display == p.username ? display : display + QStringLiteral("  @") + p.username, panel_);
        item->setData(Qt::UserRole, p.username);
    }
    connect(panel_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectSuggestion(item->data(Qt::UserRole).toString()); });
    panel_->setFixedWidth(width());
    // With rows 20 pixels high, 3 suggestions give 68 pixels; 10 would give 208 and are held to
    // 200.
    panel_->setFixedHeight(std::min(200, 8 + panel_->sizeHintForRow(0) * int(suggestions_.size())));
    panel_->move(mapToGlobal(QPoint(0, height() + 4)));
    panel_->show();
}

void SupabaseUsernameAutocomplete::closePanel()
{
    if (!panel_) return;
    panel_->hide();
    // A click on a suggestion gets here from inside the list's own itemClicked signal, so the list
    // must outlive this call.
    panel_->deleteLater();
    panel_ = nullptr;
}

}  // namespace orvo

#include "moc_username_autocomplete.cpp"
