/*
 * Asks the user to settle a contact clash by editing a local and a remote side, each held in a
 * Side that keeps the stored values next to the current ones. The constructor builds both boxes
 * first; startSide then fills them and connects the edit signals, so prefilling is not taken for
 * an edit. Resolve checks the picked user names, then compares the two sides with their stored
 * values and with each other, and only then builds the answer. The answer stays empty until a
 * button handler sets it: ask reads it after a blocking run, present passes it to a callback.
 */
#include "app/features/sync_screens/widgets/contact_sync_conflict_dialog.h"

#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace orvo {

namespace {

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Splits a stored phone into its country and the digits the field shows;
// the country stays as it is when none is found.
void splitPhone(const std::optional<QString>& text, QString& isoCode, QString& number)
{
    // Cleared before the first return, so a missing phone leaves an empty field and the caller's
    // preset country.
    number.clear();
    if (!text || text->isEmpty()) return;
    const QString compact = withoutSpaces(text->trimmed());
    // Set before parsing as the fallback: "71 123 456" has no "+", so the field shows 71123456
    // under the preset country, and a "+" number that does not parse is shown whole.
    number = compact;
    if (!compact.startsWith(QLatin1Char('+'))) return;
    const ParsedPhoneNumber parsed = parsePhoneNumber(compact);
    if (!parsed.isoCode() || !parsed.number()) return;
    isoCode = parsed.isoCode()->toUpper();
    number = *parsed.number();
}

// What the clash is about, as the "Keep Both" line names it.
QString clashedValues(const QString& conflictType)
{
    // The English sentence uses the conflict type itself as its word; in Arabic, a type other than
    // the two named below is worded as both values.
    if (!programIsArabic()) return conflictType;
    if (conflictType == QLatin1String("phone")) return QString::fromUtf8("رقم الهاتف");
    if (conflictType == QLatin1String("username")) return QString::fromUtf8("اسم المستخدم");
    return QString::fromUtf8("رقم الهاتف واسم المستخدم");
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    TextLook::apply(label, 15, QFont::Bold, AppTheme::current().scheme.onSurface);
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextLook::apply(label, 12, QFont::Medium, AppTheme::current().colors.textSecondary);
    return label;
}

}  // namespace

// The base class is built before the members, so the title still reads `info` while it is whole;
// it is moved into info_ only after that.
ContactSyncConflictDialog::ContactSyncConflictDialog(ContactConflictInfo info, SupabaseUserService users,
                                                     QWidget* parent)
    : SyncConflictDialogBase(info.isUsernameConflict() ? inProgramLanguage("Contact Conflict", "تعارض في جهة الاتصال")
                                                       : inProgramLanguage("Phone Number Conflict", "تعارض في رقم الهاتف"),
                             parent),
      info_(std::move(info)), users_(std::move(users))
{
    setObjectName(QStringLiteral("contactSyncConflictDialog"));
    local_.initialPhone = info_.localContact.phoneNumber;
    local_.initialUsername = info_.localContact.username;
    remote_.initialPhone = info_.phoneNumber;
    remote_.initialUsername = info_.remoteUsername;
    // The current phones start equal to the stored ones, so a side nobody touches does not count
    // as changed.
    local_.current = local_.initialPhone;
    remote_.current = remote_.initialPhone;

    addText(info_.message, QStringLiteral("conflictMessage"), false);
    buildSide(local_, true);
    buildSide(remote_, false);
    addText(info_.isUsernameConflict()
                ? inProgramLanguage("Edit phone number(s) and/or select Orvo username(s) from search to resolve the "
                                    "conflict. At least one value must change.",
                                    "عدّل رقم الهاتف أو كليهما و/أو اختر اسم مستخدم Orvo من البحث لحل التعارض. يجب أن "
                                    "تتغير قيمة واحدة على الأقل.")
                : inProgramLanguage("Edit either phone number to resolve the conflict. At least one phone number must "
                                    "be different.",
                                    "عدّل أحد رقمي الهاتف لحل التعارض. يجب أن يختلف رقم هاتف واحد على الأقل."),
            QStringLiteral("conflictHint"), true);
    // Put in by the two-argument arg below, which replaces both places in one pass, so a contact
    // name that itself holds "%1" is not filled in again.
    const QString other = QStringLiteral("\"%1\"").arg(info_.remoteName);
    describeChoices(
        inProgramLanguage("nothing changes on either side. This contact stays unsent, listed as waiting, and you "
                          "are asked again at the next sync.",
                          "لا يتغير شيء في أي من الجانبين. تبقى جهة الاتصال هذه غير مُرسلة، مُدرجة بين المنتظر، "
                          "ويُعاد سؤالك في المزامنة التالية."),
        inProgramLanguage("both contacts stay. This contact keeps its %1; the other contact %2 loses the same %1 on "
                          "the server, and so on every device that syncs.",
                          "تبقى جهتا الاتصال. تحتفظ جهة الاتصال هذه بـ%1، وتفقد جهة الاتصال الأخرى %2 %1 نفسه على "
                          "الخادم، وكذلك على كل جهاز يُزامن.")
            .arg(clashedValues(info_.conflictType), other),
        inProgramLanguage("saves the values typed above. A new value for this contact changes it here; a new value "
                          "for the other contact %1 is written to it on the server, and so on every device that syncs.",
                          "يحفظ القيم المكتوبة أعلاه. القيمة الجديدة لجهة الاتصال هذه تغيّرها هنا، والقيمة الجديدة "
                          "لجهة الاتصال الأخرى %1 تُكتب عليها في الخادم، وكذلك على كل جهاز يُزامن.")
            .arg(other));
    content()->addStretch(1);
    // Needs the fields made by buildSide, so it has to come after both boxes are built.
    startSide(local_);
    startSide(remote_);
    placeTextsOnReadingSide();
}

std::optional<ContactConflictResolutionResult> ContactSyncConflictDialog::ask(QWidget* parent,
                                                                             const ContactConflictInfo& info,
                                                                             const SupabaseUserService& users)
{
    // The dialog lives on the stack: exec holds the caller until it closes, and the answer is
    // copied out before the dialog is destroyed.
    ContactSyncConflictDialog dialog(info, users, parent);
    dialog.exec();
    return dialog.answer();
}

void ContactSyncConflictDialog::present(QWidget* parent, const ContactConflictInfo& info, const SupabaseUserService& users,
                                        std::function<void(std::optional<ContactConflictResolutionResult>)> done)
{
    // Made on the heap, since this call returns while the dialog is still open. The dialog keeps
    // its own copies of `info` and `users`, so the caller's need only last for the call.
    openAnsweredOnce(new ContactSyncConflictDialog(info, users, parent), std::move(done));
}

void ContactSyncConflictDialog::buildSide(Side& s, bool local)
{
    const ThemeData& theme = AppTheme::current();
    const QColor accent = local ? theme.scheme.primary : theme.scheme.secondary;
    QFrame* box = SyncScreenLook::box(local ? QStringLiteral("localBox") : QStringLiteral("remoteBox"), accent, this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(SyncScreenLook::iconLabel(local ? SyncIcons::person : SyncIcons::cloud, accent, 20, box));
    auto* title = new QLabel(local ? inProgramLanguage("Local Contact", "جهة الاتصال المحلية")
                                   : inProgramLanguage("Remote Contact (PostgreSQL)", "جهة الاتصال على الخادم (PostgreSQL)"),
                             box);
    TextLook::apply(title, 14, QFont::DemiBold, accent);
    header->addWidget(title, 1);
    column->addLayout(header);

    column->addWidget(boldLabel(local ? info_.localContact.name : info_.remoteName, box));
    if (!local && info_.remoteEmail) {
        auto* email = new QLabel(*info_.remoteEmail, box);
        email->setObjectName(QStringLiteral("remoteEmail"));
        TextLook::apply(email, 12, QFont::Normal, theme.colors.textSecondary);
        column->addWidget(email);
    }
    // For a clash of phones alone the side's username and usernameError stay null, and the later
    // methods test for that before using them.
    if (info_.isUsernameConflict())
        buildUsernameField(s, local, box, column);
    buildPhoneRow(s, box, column);
    content()->addWidget(box);
}

// Adds the search field and a hidden error line under it. The line has two sources: refusals from
// the directory as they arrive, and validateUsernameFields when Resolve is pressed.
void ContactSyncConflictDialog::buildUsernameField(Side& s, bool local, QWidget* box, QVBoxLayout* column)
{
    column->addWidget(fieldLabel(local ? inProgramLanguage("Orvo Username (local)", "اسم مستخدم Orvo (المحلي)")
                                       : inProgramLanguage("Orvo Username (remote)", "اسم مستخدم Orvo (على الخادم)"),
                                 box));
    s.username = new SupabaseUsernameAutocomplete(users_, box);
    s.username->setObjectName(local ? QStringLiteral("localUsername") : QStringLiteral("remoteUsername"));
    s.username->setPlaceholderText(inProgramLanguage("Search for username...", "ابحث عن اسم المستخدم..."));
    s.username->addAction(MaterialIcons::icon(SyncIcons::alternateEmail, AppTheme::current().colors.textSecondary, 18),
                          QLineEdit::LeadingPosition);
    column->addWidget(s.username);
    s.usernameError = new QLabel(box);
    TextLook::apply(s.usernameError, 12, QFont::Normal, AppTheme::current().scheme.error);
    s.usernameError->hide();
    column->addWidget(s.usernameError);
    // A refusal by the directory, or an edit after one, updates the field's message.
    connect(s.username, &SupabaseUsernameAutocomplete::directoryRefused, this, [error = s.usernameError](const QString& m) {
        error->setText(m);
        error->show();
    });
    // textEdited comes from the user's typing, not from setText, so prefilling the field does not
    // touch the error line.
    connect(s.username, &QLineEdit::textEdited, s.usernameError, &QLabel::hide);
}

void ContactSyncConflictDialog::buildPhoneRow(Side& s, QWidget* box, QVBoxLayout* column)
{
    column->addWidget(fieldLabel(inProgramLanguage("Phone Number", "رقم الهاتف"), box));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    s.country = new CountryPicker(box);
    s.phone = new QLineEdit(box);
    // The side is told by its address, so the Side must be passed on by reference; a copy of
    // local_ would be named as the remote one.
    s.phone->setObjectName(&s == &local_ ? QStringLiteral("localPhone") : QStringLiteral("remotePhone"));
    s.phone->setPlaceholderText(QStringLiteral("71 123 456"));
    s.phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    row->addWidget(s.country);
    row->addWidget(s.phone, 1);
    column->addLayout(row);
}

void ContactSyncConflictDialog::startSide(Side& s)
{
    // Preset country for a missing phone, or one whose country cannot be read; splitPhone
    // overwrites it only after a full parse.
    QString iso = QStringLiteral("LB");
    QString number;
    splitPhone(s.initialPhone, iso, number);
    // A country the list lacks keeps Lebanon.
    if (!s.country->setIsoCode(iso)) s.country->setIsoCode(QStringLiteral("LB"));
    s.phone->setText(number);
    if (s.username) s.username->setText(s.initialUsername.value_or(QString()).trimmed());

    // Attached only now: the texts above stay as stored until touched.
    connect(s.phone, &QLineEdit::textEdited, this, [this, &s] {
        // Strip first, since updatePhone reads the field's text. `s` is captured by reference,
        // which holds because it is local_ or remote_, members that live as long as the dialog.
        removeNonDigits(s.phone);
        updatePhone(s);
    });
    // Only tidies the text when the cursor moves and leaves `current` alone, so clicking into a
    // stored number with dashes is not yet a change. The setText inside may move the cursor again;
    // that second call finds nothing to strip and ends.
    connect(s.phone, &QLineEdit::cursorPositionChanged, this, [this, &s] { removeNonDigits(s.phone); });
    // A stored number never touched may still hold "+" or dashes: digits only go under the new code.
    connect(s.country, &CountryPicker::countryChosen, this, [this, &s] {
        removeNonDigits(s.phone);
        updatePhone(s);
    });
}

// Keeps the ASCII digits 0 to 9, so "71-123 456" becomes 71123456. The field is written only when
// something was dropped, which also stops the cursor signal from calling this without end.
void ContactSyncConflictDialog::removeNonDigits(QLineEdit* field)
{
    const QString text = field->text();
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits != text) field->setText(digits);
}

// Rebuilds the side's phone from country and field: with a dial code of +961 and 71123456 typed,
// `current` becomes "+961 71123456". An empty field makes it none, whatever the country, so a
// country chosen alone gives no phone.
void ContactSyncConflictDialog::updatePhone(Side& s)
{
    const QString number = s.phone->text().trimmed();
    if (number.isEmpty()) s.current.reset();
    else s.current = s.country->dialCode() + QLatin1Char(' ') + number;
}

// A missing phone and an empty one both give an empty text and so compare equal. A stored "+961 71
// 123 456" and a rebuilt "+961 71123456" both become +96171123456, so retyping the same number is
// no change.
QString ContactSyncConflictDialog::normalizePhone(const std::optional<QString>& phone)
{
    return phone ? withoutSpaces(*phone).trimmed() : QString();
}

QString ContactSyncConflictDialog::normalizeUsername(const std::optional<QString>& username)
{
    return username ? username->trimmed().toLower() : QString();
}

QString ContactSyncConflictDialog::usernameText(const Side& s) const
{
    // Without a user name clash there is no field: the stored name stands.
    return s.username ? s.username->text().trimmed() : s.initialUsername.value_or(QString()).trimmed();
}

// Says why the typed name may not be used, or none when it may. An empty field passes, since
// clearing the name is a valid edit, and without a field there is nothing to check.
std::optional<QString> ContactSyncConflictDialog::usernameFieldError(const Side& s) const
{
    if (!s.username) return std::nullopt;
    const QString text = s.username->text().trimmed();
    // The prefilled name was never picked, yet leaving it as it is must pass.
    if (text.isEmpty() || normalizeUsername(text) == normalizeUsername(s.initialUsername)) return std::nullopt;
    // Only tells whether the field refuses its text; the message shown is the fixed sentence
    // below, not the field's own.
    const QString error = s.username->validationError();
    if (error.isEmpty()) return std::nullopt;
    return inProgramLanguage("Please select a username from the suggestions.", "يرجى اختيار اسم مستخدم من الاقتراحات.");
}

QString ContactSyncConflictDialog::usernameError(bool local) const
{
    const Side& s = side(local);
    // Asks for the label's own hidden flag instead of isVisible, which is false for every child
    // while the dialog itself is not on screen.
    return s.usernameError && !s.usernameError->isHidden() ? s.usernameError->text() : QString();
}

// Goes through both sides without stopping at the first bad one, so each error line is set or
// cleared on the same press.
bool ContactSyncConflictDialog::validateUsernameFields()
{
    bool ok = true;
    for (Side* s : {&local_, &remote_}) {
        if (!s->usernameError) continue;
        const auto error = usernameFieldError(*s);
        s->usernameError->setText(error.value_or(QString()));
        s->usernameError->setVisible(error.has_value());
        ok = ok && !error;
    }
    return ok;
}

// Compares each side with its stored values in normalized form, so a difference in spaces within a
// phone or in the letter case of a user name does not count. Without user name fields both user
// flags stay false, because usernameText then gives the stored name back.
ContactSyncConflictDialog::Changes ContactSyncConflictDialog::changes() const
{
    Changes c;
    c.localPhone = normalizePhone(local_.current) != normalizePhone(local_.initialPhone);
    c.remotePhone = normalizePhone(remote_.current) != normalizePhone(remote_.initialPhone);
    c.localUser = normalizeUsername(usernameText(local_)) != normalizeUsername(local_.initialUsername);
    c.remoteUser = normalizeUsername(usernameText(remote_)) != normalizeUsername(remote_.initialUsername);
    return c;
}

std::optional<QString> ContactSyncConflictDialog::validateResolution() const
{
    // "Nothing changed" is tested first, so that someone who pressed Resolve without editing is
    // asked for a change instead of being told that the values are equal.
    const Changes c = changes();
    if (!c.localPhone && !c.remotePhone && !c.localUser && !c.remoteUser)
        return info_.isUsernameConflict()
                   ? inProgramLanguage("Please change at least one phone number or username to resolve the conflict",
                                       "يرجى تغيير رقم هاتف أو اسم مستخدم واحد على الأقل لحل التعارض")
                   : inProgramLanguage("Please change at least one phone number to resolve the conflict",
                                       "يرجى تغيير رقم هاتف واحد على الأقل لحل التعارض");
    const QString localPhone = normalizePhone(local_.current);
    const QString remotePhone = normalizePhone(remote_.current);
    // Two empty phones are let through. Otherwise, changing both sides from +961 71123456 to +961
    // 71123457 is refused, as they would clash again.
    if (!localPhone.isEmpty() && localPhone == remotePhone) return inProgramLanguage("Phone numbers cannot be the same", "لا يمكن أن يتطابق رقما الهاتف");
    const QString localUser = normalizeUsername(usernameText(local_));
    const QString remoteUser = normalizeUsername(usernameText(remote_));
    // Equal user names count only when user names clash; for a phone clash the dialog has no field
    // to change them in.
    if (info_.isUsernameConflict() && !localUser.isEmpty() && localUser == remoteUser)
        return inProgramLanguage("Usernames cannot be the same", "لا يمكن أن يتطابق اسما المستخدم");
    return std::nullopt;
}

// Expects edits that validateResolution has passed. The kind follows the phones alone: with only
// user names changed, neither phone test holds and the kind is changedBoth, so a reader must look
// at which new values are set.
ContactConflictResolutionResult ContactSyncConflictDialog::buildResolutionResult() const
{
    const Changes c = changes();
    ContactConflictResolutionResult result;
    if (c.localPhone && !c.remotePhone) result.resolution = ContactConflictResolution::changedLocalPhone;
    else if (!c.localPhone && c.remotePhone) result.resolution = ContactConflictResolution::changedRemotePhone;
    else result.resolution = ContactConflictResolution::changedBoth;
    // A value is handed over only when it changed and is not empty. A cleared phone therefore
    // still shows in the kind, for example as changedLocalPhone, but brings no new number.
    const auto nonEmpty = [](bool changed, const QString& text) -> std::optional<QString> {
        if (!changed || text.isEmpty()) return std::nullopt;
        return text;
    };
    // The values go out as entered, not normalized: the phone keeps the space after its dial code,
    // and the user name its letter case.
    result.newLocalPhone = nonEmpty(c.localPhone, local_.current.value_or(QString()).trimmed());
    result.newRemotePhone = nonEmpty(c.remotePhone, remote_.current.value_or(QString()).trimmed());
    result.newLocalUsername = nonEmpty(c.localUser, usernameText(local_));
    result.newRemoteUsername = nonEmpty(c.remoteUser, usernameText(remote_));
    return result;
}

void ContactSyncConflictDialog::onCancel()
{
    // Cancelling is an answer of its own, told apart from the empty one left when the dialog goes
    // away without a choice. It is stored before finish, so it is there once the dialog closes.
    answer_ = ContactConflictResolutionResult{ContactConflictResolution::cancelled};
    finish();
}

void ContactSyncConflictDialog::onKeepBoth()
{
    answer_ = ContactConflictResolutionResult{ContactConflictResolution::keepBoth};
    finish();
}

void ContactSyncConflictDialog::onResolve()
{
    // The single fields come before the comparison of both sides. A refusal at either step returns
    // without setting an answer, so the dialog stays open with the edits in place.
    if (!validateUsernameFields()) return;
    if (const auto refusal = validateResolution()) {
        showError(*refusal);
        return;
    }
    answer_ = buildResolutionResult();
    finish();
}

}  // namespace orvo

#include "moc_contact_sync_conflict_dialog.cpp"
