// What the contacts page does for a contact: the card's actions (message,
// edit, restore, delete), adding one, and the full details page.
#include "app/features/contacts/pages/contacts_page.h"

#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/contacts/pages/contact_list_filter.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"

#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace orvo {

// Every way to act on a card ends here: the keyboard menu's entries call it with a copy of the
// contact they were built for. An action without a case of its own is ignored.
void ContactsPage::onCardAction(const Contact& contact, ContactCardDelegate::Action action)
{
    switch (action) {
    case ContactCardDelegate::Action::message: startChatWithContact(contact); break;
    case ContactCardDelegate::Action::edit: editContact(contact); break;
    case ContactCardDelegate::Action::restore: restoreContact(contact); break;
    case ContactCardDelegate::Action::remove:
        deleteContact(contact);
        break;
    default: break;
    }
}

// True means the key was used up, false leaves it to whoever comes next. It answers false while
// another tab, the search field or the full details page has the user's attention, and when the
// selected contact has no id to look up.
bool ContactsPage::keyOnSelection(const QKeyEvent& key)
{
    if (tabs_->currentIndex() != 0 || search_->hasFocus() || fullDetails_ || !selected_ || !selected_->id) return false;
    // The number pad's Enter arrives with KeypadModifier set, so that bit is masked out before
    // asking whether a modifier is held. Ctrl+Return is therefore not plain, while the pad's Enter
    // is.
    const bool plain = !(key.modifiers() & ~Qt::KeypadModifier);
    const bool open = (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && plain;
    const bool menu = (key.key() == Qt::Key_Menu && plain) || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
    if (!open && !menu) return false;
    const auto& shown = model_->filtered();
    const auto it = std::find_if(shown.begin(), shown.end(), [this](const auto& c) { return c->id == selected_->id; });
    // A selection can stay while the filter or search hides its card. The keys then do nothing, so
    // they never act on a contact that is not in the list.
    if (it == shown.end()) return false;
    // A held key counts as used but does nothing more, or each repeat would open another page or
    // menu.
    if (key.isAutoRepeat()) return true;
    // Copied out of the model, so the contact stays valid when the work started below makes the
    // model replace its list.
    const Contact contact = **it;
    if (open) openFullDetails(contact);
    else showCardActionsMenu(contact);
    return true;
}

void ContactsPage::showCardActionsMenu(const Contact& contact)
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this method and frees itself when
    // closed. For the same reason the entries hold their own copy of the contact and a guarded
    // pointer to the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool deleted = model_->typeFilter() == QLatin1String(ContactListFilter::kDeleted);
    for (const ContactCardDelegate::Action action : ContactCardDelegate::actionsOf(contact, deleted))
        menu->addAction(ContactCardDelegate::actionLabel(action), this,
                        [self = QPointer<ContactsPage>(this), contact, action] {
                            if (self) self->onCardAction(contact, action);
                        });
    // Under the selected card when it is in sight, else under the list's top.
    QRect at = list_->viewport()->rect();
    // With no height left, the fallback rectangle is just the top edge of the viewport, so its
    // bottom corners lie there too.
    at.setHeight(0);
    const auto& shown = model_->filtered();
    for (int row = 0; row < int(shown.size()); ++row)
        if (shown[std::size_t(row)]->id == contact.id) {
            const QRect card = list_->visualRect(model_->index(row, 0));
            if (list_->viewport()->rect().intersects(card)) at = card;
        }
    // At the card's trailing end, where its buttons are (a right-to-left menu is placed by its right edge).
    const int width = menu->sizeHint().width();
    // Left to right, the menu's left edge is set one menu width before the card's right end: with
    // a card ending at x = 599 and a menu 160 wide, it starts at 439.
    const QPoint corner = layoutDirection() == Qt::RightToLeft ? at.bottomLeft() + QPoint(width, 0)
                                                               : at.bottomRight() - QPoint(width, 0);
    menu->popup(list_->viewport()->mapToGlobal(corner));
}

// The saved contact comes back through the form's callback, possibly long after this method
// returned, so the selection is compared by id again at that point. The panel is updated only if
// the same contact is still selected; the main window is told either way.
void ContactsPage::editContact(const Contact& contact)
{
    // Edit runs a full selection, so the panel never shows one contact's
    // figures under another's name.
    if (!selected_ || selected_->id != contact.id) showContactDetails(contact, false);
    if (!options_.db) return;
    auto* form = new AddContactPage(*options_.db, options_.users, contact, [self = QPointer<ContactsPage>(this)](std::optional<Contact> saved) {
        if (!self || !saved) return;
        if (self->selected_ && self->selected_->id == saved->id) {
            self->selected_ = *saved;
            self->panel_->updateContact(*saved);
        }
        if (self->options_.onContactUpdated) self->options_.onContactUpdated(*saved);
    });
    if (Navigator* nav = Navigator::forOpening(this)) {
        nav->push(form);
    } else {
        // Without a navigator the form is a window of its own with no parent to free it, so
        // closing it must delete it.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

// The database is written first. If that throws, the error is shown and the lists, the selection
// and the header stay as they were.
void ContactsPage::restoreContact(const Contact& contact)
{
    if (!contact.id || !options_.db) return;
    try {
        DataService(*options_.db).contacts().restoreContact(*contact.id);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        return;
    }
    // The local list is trimmed and given to the model right away, so the restored card goes
    // without waiting for what onRefresh brings.
    std::erase_if(deleted_, [&](const Contact& c) { return c.id == contact.id; });
    if (selected_ && selected_->id == contact.id) closeContactDetails();
    model_->setSource(deleted_);
    if (options_.onRefresh) options_.onRefresh();
    EnhancedSnackBar::showSuccessOnceDurable(this, options_.db->connection().whenDurable(), contactScreensAreArabic() ? QStringLiteral("تمت استعادة ") + contact.name
                                                                             : contact.name + QStringLiteral(" restored"));
    refreshHeader();
}

// Nothing is removed from the page here; without a callback the call has no effect.
void ContactsPage::deleteContact(const Contact& contact)
{
    if (options_.onContactDeleted) options_.onContactDeleted(contact);
}

// One Add button serves both tabs: index 1 passes the click on to the groups tab, index 0 opens an
// empty contact form, and another index does nothing.
void ContactsPage::addContact()
{
    if (tabs_->currentIndex() == 1) {
        groups_->addGroup();
        return;
    }
    if (tabs_->currentIndex() != 0 || !options_.db) return;
    auto* form = new AddContactPage(*options_.db, options_.users, std::nullopt, [self = QPointer<ContactsPage>(this)](std::optional<Contact> saved) {
        if (self && saved && self->options_.onAddContact) self->options_.onAddContact(*saved);
    });
    if (Navigator* nav = Navigator::forOpening(this)) {
        nav->push(form);
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

// The details page gets all of contacts_, not the filtered rows, so its position is counted in the
// full list: with ids 4, 7 and 9, contact 7 gives index 1 whatever filter is set.
void ContactsPage::openFullDetails(const Contact& contact, int initialTab)
{
    if (!options_.db) return;
    ContactDetailsOptions o;
    o.contact = contact;
    o.initialTabIndex = initialTab;
    o.contacts = contacts_;
    // -1 for a contact the list does not hold (a deleted one): the details
    // page then counts it as before the first entry, and Next shows that entry.
    int index = -1;
    for (int i = 0; i < int(contacts_.size()); ++i)
        if (contacts_[std::size_t(i)].id == contact.id) index = i;
    o.currentIndex = index;
    o.onContactUpdated = [self = QPointer<ContactsPage>(this)](const Contact& saved) {
        if (!self) return;
        if (self->selected_ && self->selected_->id == saved.id) {
            self->selected_ = saved;
            self->panel_->updateContact(saved);
        }
        if (self->options_.onContactUpdated) self->options_.onContactUpdated(saved);
    };
    o.onClose = [self = QPointer<ContactsPage>(this)] {
        // The close request comes from inside the details page, so removing it waits for the next
        // turn of the event loop, when the page's own code has returned.
        if (self) QTimer::singleShot(0, self, [self] { self->closeFullDetails(); });
    };
    o.attendance = options_.attendance;
    auto* page = new ContactDetailsPage(*options_.db, std::move(o));
    fullDetails_ = page;
    views_->addWidget(page);
    views_->setCurrentWidget(page);
}

// Without a details page that takes part in this interface, nothing counts as unsaved.
bool ContactsPage::hasUnsavedChanges() const
{
    const UnsavedChangesPage* details = UnsavedChangesPage::of(fullDetails_.data());
    return details && details->hasUnsavedChanges();
}

void ContactsPage::saveChanges(std::function<void(bool saved)> done)
{
    if (UnsavedChangesPage* details = UnsavedChangesPage::of(fullDetails_.data()))
        details->saveChanges(std::move(done));
    else if (done)
        done(true);
}

void ContactsPage::closeFullDetails()
{
    if (!fullDetails_) return;
    views_->removeWidget(fullDetails_);
    // removeWidget() only takes the page out of the stack and does not delete it. The guarded
    // pointer turns null by itself once the deferred delete has run.
    fullDetails_->deleteLater();
    views_->setCurrentWidget(tabsPage_);
}

void ContactsPage::startChatWithContact(const Contact& contact)
{
    if (!contact.username || contact.username->isEmpty()) {
        EnhancedSnackBar::showError(this, contactText("Contact does not have a orvo username",
                                                      "ليس لجهة الاتصال اسم مستخدم أورفو"));
        return;
    }
    // A chat belongs to the selected contact: start from a full selection.
    if (!selected_ || selected_->id != contact.id) showContactDetails(contact, false);
    // Numbers this start so that late answers can be recognised. If one chat start takes 5 and the
    // next takes 6, the first answer finds 5 against 6 and is dropped. It is taken after the
    // selection above, so it is the newest number when the road starts.
    const quint64 generation = ++chatGeneration_;
    // Shown before the road starts, so that the answer replaces the loading view and not the other
    // way round.
    panel_->showChatLoading(contact.name);
    options_.chatRoad->start(*contact.username, [self = QPointer<ContactsPage>(this), generation](ContactChatResult r) {
        // A road overtaken by another chat start or selection is dropped.
        if (!self || generation != self->chatGeneration_) return;
        if (r.conversationId) {
            self->panel_->showChatOpen(r.displayName, *r.conversationId);
            return;
        }
        // No conversation came back, so the panel leaves the loading view; an empty message means
        // going back without an error.
        self->panel_->setView(ContactSidePanel::View::details);
        if (!r.message.isEmpty()) EnhancedSnackBar::showError(self, r.message);
    });
}

}  // namespace orvo
