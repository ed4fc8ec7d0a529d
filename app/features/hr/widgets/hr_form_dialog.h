// The frame of every people add/edit dialog: a header with title, subtitle
// and close button; declared fields, each with its check and its message
// underneath; required choices that answer in the snackbar; a footer with
// Cancel and the action button, both disabled while saving; and the failure
// text "Error saving <thing>: <error>" at its foot with the input kept. UI thread; the
// opener owns it and shows it modally.
#pragma once

#include "app/features/hr/widgets/hr_choice_field.h"
#include "base/sqlite/date_time.h"

#include <QDialog>
#include <QHash>

#include <exception>
#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QDate;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class HrFormDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString subtitle;
        QString actionLabel;
        QString thing;  // "department" in "Error saving department: ..."
        char16_t icon = 0;  // a Material glyph before the title; none when 0
    };
    // The message under a field, or empty when the text passes.
    using Check = std::function<QString(const QString& text)>;
    // Stores the form; answers the success message, throws on failure.
    using Save = std::function<QString()>;

    explicit HrFormDialog(Texts texts, QWidget* parent = nullptr);

    // `help`: a grey line under the label.
    QLineEdit* addLineField(const QString& name, const QString& label, const QString& hint, Check check = {},
                            const QString& help = {});
    QPlainTextEdit* addTextArea(const QString& name, const QString& label, const QString& hint, int lines = 3,
                                const QString& help = {});
    // `required`: the message when nothing is chosen; under the field, or in
    // the snackbar when `inSnackbar`.
    HrChoiceField* addChoice(const QString& name, const QString& label, const QString& hint,
                             const QString& required = {}, bool inSnackbar = false, const QString& help = {});
    // A check box with a grey line under it.
    QCheckBox* addCheck(const QString& name, const QString& label, const QString& subtitle);
    // An on/off switch with its caption beside it and `subtitle` under it (`name` + "Note");
    // a tap on the caption flips it too.
    QCheckBox* addSwitch(const QString& name, const QString& label, const QString& subtitle);
    // A date box (calendar symbol, date, arrow) with a calendar popup between `first` and `last`.
    QDateEdit* addDate(const QString& name, const QString& label, const QDate& first, const QDate& last);
    // Shows `edit`'s date in the program's language: `englishPattern` as it
    // stands in English; in Arabic a pattern that names the month reads
    // "5 مارس، 2026" (after the weekday when it names one), a figures-only
    // one stays, and the popup's month names are Arabic.
    static void setDatePattern(QDateEdit* edit, const QString& englishPattern);
    // Shows `value`'s day in `edit`; a day picked there sets `value` to its
    // local start, so the opened value stays until another day is picked.
    // `value` lives as long as the dialog.
    void followDate(QDateEdit* edit, sql::DateTime& value);
    void setSave(Save save) { save_ = std::move(save); }
    // Shows or hides a field with its label; a hidden field is not checked.
    void setFieldVisible(const QString& name, bool visible);
    // Sets two added fields side by side, in the place of the first, with
    // `between` (such as "to") between their inputs when given.
    void pairFields(const QString& first, const QString& second, const QString& between = {});
    // A tinted information box with its text wrapped, after the fields so far.
    QLabel* addNote(const QString& name, const QString& text);
    // An information box's look on a form: the theme's info tone on a tint of itself over
    // the dialog, its words and glyph (`icon`, none when null) in the shade that reads there,
    // set again on each theme switch. `extra` is more of the box's own style (padding, margins).
    static void followInfoLook(QWidget* box, QLabel* icon = nullptr, const QString& extra = {});
    // A header's 40 px square with `glyph` in violet on a tint of it over the dialog, set
    // again on each theme switch.
    static void followIconSquare(QLabel* square, char16_t glyph);
    // How a failed save reads after "Error saving <thing>: "; the error's own text by default.
    void setErrorText(std::function<QString(const std::exception&)> text) { errorText_ = std::move(text); }
    // What a failed save reads before the error, in place of "Error saving <thing>: ".
    void setFailurePrefix(const QString& prefix) { failurePrefix_ = prefix; }

    // Checks every field, showing each message under its field (or the first
    // snackbar message); true when all pass.
    bool validate();
    // The action button: checks, then saves; closes with true after a save.
    void submit();

    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] QString successMessage() const { return success_; }
    [[nodiscard]] QString fieldError(const QString& name) const;
    [[nodiscard]] QPushButton* actionButton() const { return action_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    // Tall enough for the whole form up to the dialog's maximum height; a
    // taller form scrolls.
    [[nodiscard]] QSize sizeHint() const override;
    // Before the first show picks the size: every field measured as the
    // program's style sheet draws it.
    void setVisible(bool visible) override;

signals:
    // Every message the dialog shows in its snackbar.
    void messageShown(const QString& text);

protected:
    void showMessage(const QString& text);
    // The text trimmed, or none when that leaves nothing (an optional column).
    [[nodiscard]] static std::optional<QString> trimmedOrNone(const QString& text);
    void showEvent(QShowEvent* event) override;

private:
    struct Field {
        QWidget* input = nullptr;
        QLabel* error = nullptr;
        Check check;
        QString required;
        bool inSnackbar = false;
        QList<QWidget*> parts;  // label, help line, input
    };
    // Brings the first field whose message shows into sight, with the focus.
    void showFieldError(const Field& field);
    void buildHeader(QVBoxLayout* root, const Texts& texts);
    void buildFooter(QVBoxLayout* root);
    // Fields come after the footer was built: Tab reads them before it.
    void placeFooterLast();
    Field makeRow(const QString& name, const QString& label, QWidget* input, const QString& help = {});
    void setSaving(bool saving);
    [[nodiscard]] QString textOf(const Field& field) const;

    QString thing_;
    QString failurePrefix_;
    QString actionLabel_;
    QVBoxLayout* fields_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QHash<QString, Field> byName_;
    QStringList order_;
    QBoxLayout* footer_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* action_ = nullptr;
    QLabel* message_ = nullptr;
    Save save_;
    std::function<QString(const std::exception&)> errorText_;
    QString success_;
    bool saving_ = false;
};

}  // namespace orvo
