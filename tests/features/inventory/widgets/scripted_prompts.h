// Answers the product page's questions from a script and records what was
// asked, so the page's flows run offscreen without dialogs.
#pragma once

#include "app/features/inventory/widgets/product_details_prompts.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace orvo::test {

// Stands in for the real dialogs by answering on the spot: an override notes its title or label in
// `asked`, then runs the caller's callback before it returns. The answers are plain fields that a
// test sets before it triggers the page. Since the callback runs inside the call, a prompt opened
// from an answer lands in `asked` right after the one that led to it. Where an optional answer is
// absent, the callback is not run at all, which is how a dismissed dialog looks to the page.
class ScriptedPrompts : public ProductDetailsPrompts {
public:
    QStringList asked;  // titles and save labels, in order
    QStringList messages;
    std::deque<Unsaved> unsavedAnswers;
    bool confirmAnswer = true;
    QString lastConfirmText;
    QString lastRejectLabel;  // empty: Cancel
    NewContactForm contact;
    NewPackageForm package;
    BaseProductChoice base;
    QString group;

    void askUnsavedChanges(QWidget*, const QString& saveLabel, std::function<void(Unsaved)> answered) override
    {
        asked << QStringLiteral("Unsaved Changes: ") + saveLabel;
        const Unsaved a = unsavedAnswers.empty() ? Unsaved::cancel : unsavedAnswers.front();
        // Taken off the queue before the callback runs, so a second question raised from inside
        // `answered` gets the next answer and not this one again. With one answer queued, the
        // first question gets it and the second gets cancel.
        if (!unsavedAnswers.empty()) unsavedAnswers.pop_front();
        answered(a);
    }
    void confirm(QWidget*, const QString& title, const QString& text, const QString&, const QColor&,
                 std::function<void(bool)> answered, const QString& rejectLabel = QString()) override
    {
        asked << title;
        lastConfirmText = text;
        lastRejectLabel = rejectLabel;
        // Not used up like `unsavedAnswers`: the same answer goes to every confirmation until the
        // test changes it.
        answered(confirmAnswer);
    }
    ChangedElsewhere changedElsewhereAnswer = ChangedElsewhere::ask;
    QStringList changedElsewhereFields;
    void askChangedElsewhere(QWidget*, const QStringList& fields, std::function<void(ChangedElsewhere)> answered) override
    {
        asked << QStringLiteral("Changed on another device");
        changedElsewhereFields = fields;
        answered(changedElsewhereAnswer);
    }
    void showMessage(QWidget*, const QString& title, const QString& text) override
    {
        asked << title;
        messages << text;
    }
    // The type Update hands back; absent: the dialog is cancelled.
    std::optional<ProductType> typeAnswer = ProductType::consumable;
    void chooseType(QWidget*, ProductType, std::function<void(ProductType)> chosen) override
    {
        asked << QStringLiteral("type");
        if (typeAnswer) chosen(*typeAnswer);
    }
    void chooseStatus(QWidget*, bool active, std::function<void(bool)> chosen) override
    {
        asked << QStringLiteral("status");
        // Picks the opposite of the current status, so the page always sees a change: an active
        // product is answered with false.
        chosen(!active);
    }
    QString imagePath;
    // Adds nothing to `asked`, so a test cannot find or count image picks there.
    void pickImage(QWidget*, std::function<void(QString)> picked) override { picked(imagePath); }
    void addContact(QWidget*, const QString& initialName, std::function<bool(const NewContactForm&)> store) override
    {
        asked << QStringLiteral("Add Contact: ") + initialName;
        // A copy, so the fallback name below does not stay in `contact` for the next call. What
        // `store` returns is dropped, so a refused contact is not offered again.
        NewContactForm form = contact;
        if (form.name.isEmpty()) form.name = initialName;
        (void)store(form);
    }
    void createPackage(QWidget*, const QString& defaultName, std::function<void(NewPackageForm)> created) override
    {
        asked << QStringLiteral("Create Package: ") + defaultName;
        created(package);
    }
    void selectBaseProduct(QWidget*, const std::vector<Product>& offered, const std::optional<BaseProductChoice>&,
                           std::function<void(BaseProductChoice)> chosen) override
    {
        // The number of products offered is part of the entry, so a test can check the filtering
        // by text: three offered give "Select Base Product (3)".
        asked << QStringLiteral("Select Base Product (%1)").arg(offered.size());
        chosen(base);
    }
    void chooseAttributeGroup(QWidget*, const std::vector<ProductAttributeGroupSummary>&,
                              std::function<void(QString)> chosen) override
    {
        asked << QStringLiteral("Select attribute group");
        chosen(group);
    }
    std::optional<AttributeGroupFormData> groupForm;  // the form's answer; none leaves it open
    void editAttributeGroup(QWidget*, const AttributeGroupFormData&, bool,
                            std::function<void(AttributeGroupFormData)> done) override
    {
        asked << QStringLiteral("group form");
        if (groupForm) done(*groupForm);
    }
    // What the user does on a group's options page before leaving it.
    std::function<void(AppDatabase&, const QString& groupId)> onGroupOptions;
    void openGroupOptions(QWidget*, AppDatabase& db, const QString& groupId, const QString& groupName,
                          std::function<void()> closed) override
    {
        asked << QStringLiteral("Options page: ") + groupName;
        // Runs before `closed`, so what it writes to `db` is already there when the page reacts to
        // the return.
        if (onGroupOptions) onGroupOptions(db, groupId);
        closed();
    }
    void editOption(QWidget*, const OptionForm& initial, bool, std::function<void(OptionForm)> done) override
    {
        asked << QStringLiteral("option form");
        // Starts from the form it was given, so the fields not set below go back unchanged. The
        // price is handed over as text with a comma, as a user may type it.
        OptionForm form = initial;
        form.name = QStringLiteral("Large");
        form.priceAdjustment = QStringLiteral("1,5");
        done(form);
    }
};

}  // namespace orvo::test
