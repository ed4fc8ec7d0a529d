// The product clash dialog offscreen: which fields a barcode or a name clash
// shows, every refusal and answer of "Resolve", the buttons that answer at
// once, and grabs of both clash kinds.
#include "app/features/sync_screens/widgets/product_sync_conflict_dialog.h"
#include "tests/features/sync_screens/sync_screens_test_support.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace orvo::test {
namespace {

using P = ProductConflictResolution;

// Drives the product clash dialog through its own widgets, as a user would. clash() builds the
// conflict data, the fixture's open() shows a fresh dialog for it, and retype() edits field(true),
// the local value, or field(false), the remote one. A click on a button then leaves either an
// answer() and a closed dialog, or a snack message and a dialog still open. Later tests check the
// wording, the variant-map round trip, the layout direction and the saved images. Theme and
// language outlive a single dialog, so the tests that change them set them back at the end.
ProductConflictInfo clash(const char* kind)
{
    ProductConflictInfo info;
    info.localProduct.id = QStringLiteral("p-1");
    info.localProduct.name = QStringLiteral("Arabic Coffee 250g");
    info.localProduct.barcode = QStringLiteral("5281234567890");
    info.remoteName = QStringLiteral("Coffee (remote)");
    info.remoteBarcode = QStringLiteral("5281234567890");
    info.conflictType = QString::fromLatin1(kind);
    info.message = QStringLiteral("A product on the server already uses this %1.").arg(info.conflictType);
    return info;
}

class ProductSyncConflictDialogTest : public ::testing::Test {
protected:
    // Replaces the dialog held by the fixture, which destroys the previous one. A reference from
    // an earlier call dangles from then on, so finish all checks on one dialog before opening the
    // next.
    ProductSyncConflictDialog& open(const ProductConflictInfo& info)
    {
        dialog = std::make_unique<ProductSyncConflictDialog>(info);
        dialog->show();
        // Delivers the pending show and layout events, so that visibility checks and clicks meet a
        // dialog that is really on screen.
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Edits by key events rather than setText(), so the field goes through the same signals as
    // real typing. An empty text types nothing after the Delete and leaves the field empty, which
    // is how the tests clear a value.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    std::unique_ptr<ProductSyncConflictDialog> dialog;
};

TEST_F(ProductSyncConflictDialogTest, OnlyTheClashingValueIsEditable)
{
    auto& barcode = open(clash("barcode"));
    EXPECT_EQ(barcode.windowTitle(), QStringLiteral("Barcode Conflict"));
    EXPECT_EQ(barcode.field(true)->text(), QStringLiteral("5281234567890"));
    EXPECT_EQ(barcode.field(false)->text(), QStringLiteral("5281234567890"));
    int shown = 0;
    // findChildren() returns hidden fields as well, so visibility has to be counted one by one:
    // the local and the remote barcode make 2.
    for (QLineEdit* f : barcode.findChildren<QLineEdit*>()) shown += f->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 2) << "the name fields stay hidden";

    // Any kind but exactly "barcode" is a name clash; a null remote barcode has no line.
    ProductConflictInfo info = clash("Barcode");
    // Changes just the remote side. The local barcode stays set, so its line must still be found
    // below while the remote line is not created at all.
    info.remoteBarcode.reset();
    auto& name = open(info);
    EXPECT_EQ(name.windowTitle(), QStringLiteral("Name Conflict"));
    EXPECT_EQ(name.field(true)->text(), QStringLiteral("Arabic Coffee 250g"));
    EXPECT_EQ(name.field(false)->text(), QStringLiteral("Coffee (remote)"));
    EXPECT_EQ(name.findChild<QLabel*>(QStringLiteral("remoteBarcodeLine")), nullptr);
    EXPECT_NE(name.findChild<QLabel*>(QStringLiteral("localBarcodeLine")), nullptr);
}

TEST_F(ProductSyncConflictDialogTest, ResolveRefusesOrAnswers)
{
    struct Case {
        const char* what;
        const char* kind;
        // Typed exactly as written, outer spaces included. The expected answers hold the trimmed
        // text, so " 111 " comes back as "111".
        QString local, remote;  // the texts typed over the initial ones
        std::optional<QString> refusal;
        // Filled in the order resolution, local barcode, remote barcode, local name, remote name.
        // Members left out are empty, and the whole struct is compared, so a value reported for an
        // unchanged side fails the case too.
        ProductConflictResolutionResult expected;
    };
    const QString same = QStringLiteral("5281234567890");
    const QString coffee = QStringLiteral("Arabic Coffee 250g");
    const QString remoteName = QStringLiteral("Coffee (remote)");
    // The refusals have an order: two untouched equal barcodes ask for a change, and "cannot be
    // the same" appears once an edit has made them equal. Barcodes may be emptied, even both, and
    // then count as changed with no value. Names may not be empty, spaces included, and they are
    // compared with case, so "ARABIC COFFEE 250G" differs from "Arabic Coffee 250g".
    const std::vector<Case> cases{
        {"barcode: nothing changed", "barcode", same, same,
         QStringLiteral("Please change at least one barcode to resolve the conflict"), {}},
        {"barcode: local cleared", "barcode", QString(), same, std::nullopt, {P::changedLocalBarcode}},
        {"barcode: remote changed", "barcode", same, QStringLiteral("111"), std::nullopt,
         {P::changedRemoteBarcode, std::nullopt, QStringLiteral("111")}},
        {"barcode: both changed, different", "barcode", QStringLiteral(" 111 "), QStringLiteral("222"), std::nullopt,
         {P::changedBoth, QStringLiteral("111"), QStringLiteral("222")}},
        {"barcode: made equal", "barcode", QStringLiteral("333"), QStringLiteral("333"),
         QStringLiteral("Barcodes cannot be the same"), {}},
        {"barcode: both emptied", "barcode", QString(), QString(), std::nullopt, {P::changedBoth}},
        {"name: nothing changed", "name", coffee, remoteName,
         QStringLiteral("Please change at least one name to resolve the conflict"), {}},
        {"name: one emptied", "name", coffee, QString(), QStringLiteral("Names cannot be empty"), {}},
        {"name: spaces only", "name", QStringLiteral("   "), remoteName, QStringLiteral("Names cannot be empty"), {}},
        {"name: made equal", "name", remoteName, remoteName, QStringLiteral("Names cannot be the same"), {}},
        {"name: differing in case only", "name", coffee, QStringLiteral("ARABIC COFFEE 250G"), std::nullopt,
         {P::changedRemoteName, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("ARABIC COFFEE 250G")}},
        {"name: local renamed", "name", QStringLiteral("Coffee 250g "), remoteName, std::nullopt,
         {P::changedLocalName, std::nullopt, std::nullopt, QStringLiteral("Coffee 250g")}},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps the answer and the edits of the case before out of this
        // one.
        auto& d = open(clash(c.kind));
        retype(d.field(true), c.local);
        retype(d.field(false), c.remote);
        QTest::mouseClick(d.resolveButton(), Qt::LeftButton);
        // A refusal must leave no answer and keep the dialog open with the typed text untouched,
        // so that the user can correct it. For the case of three spaces this also shows that
        // trimming does not write back into the field.
        if (c.refusal) {
            EXPECT_EQ(snackMessage(), *c.refusal) << c.what;
            EXPECT_FALSE(d.answer()) << c.what;
            EXPECT_TRUE(d.isVisible()) << c.what;
            EXPECT_EQ(d.field(true)->text(), c.local) << c.what << ": the edits stay";
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional. The
            // snack message in the output tells which refusal came up instead.
            ASSERT_TRUE(d.answer()) << c.what << ": " << snackMessage().toStdString();
            EXPECT_EQ(*d.answer(), c.expected) << c.what;
            EXPECT_FALSE(d.isVisible()) << c.what;
        }
    }
}

TEST_F(ProductSyncConflictDialogTest, KeepBothAndCancelCloseAtOnceWithoutValidation)
{
    // Unchanged barcodes and an empty name would both be refused by "Resolve".
    for (const auto& [button, resolution, kind] :
         {std::tuple{&SyncConflictDialogBase::keepBothButton, P::keepBoth, "barcode"},
          std::tuple{&SyncConflictDialogBase::cancelButton, P::cancelled, "name"}}) {
        // The tuple carries a pointer to the accessor, not to a button, because the button does
        // not exist until this dialog is built.
        auto& d = open(clash(kind));
        // The barcode case needs no edit, as clash() already gives both sides the same barcode.
        // The name case has to be emptied to become something "Resolve" would refuse.
        if (QLatin1String(kind) == QLatin1String("name")) retype(d.field(true), QString());
        QTest::mouseClick((d.*button)(), Qt::LeftButton);
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(*d.answer(), ProductConflictResolutionResult{resolution});
        EXPECT_FALSE(d.isVisible());
    }
}

// Each choice says what it does to the other device's product; Keep Both
// cannot settle a name clash, so it is not offered there.
TEST_F(ProductSyncConflictDialogTest, EachChoiceSaysWhatItDoesToTheOtherProduct)
{
    // Gives an empty string when the label is missing, so a renamed label fails the contains()
    // checks instead of dereferencing null.
    const auto meaning = [](QDialog& d, const char* name) {
        auto* label = d.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    };
    auto& barcode = open(clash("barcode"));
    EXPECT_TRUE(barcode.keepBothButton()->isEnabled());
    EXPECT_TRUE(meaning(barcode, "keepBothMeaning").contains(QStringLiteral("loses its barcode on the server")))
        << meaning(barcode, "keepBothMeaning").toStdString();
    EXPECT_TRUE(meaning(barcode, "resolveMeaning").contains(QStringLiteral("written to it on the server")));
    EXPECT_TRUE(meaning(barcode, "cancelMeaning").contains(QStringLiteral("nothing changes on either side")));
    // section() from index 1 takes everything after the first ": ", so a label such as "Title:
    // some text" is compared by "some text". The tooltip repeats the explanation without its
    // heading.
    EXPECT_EQ(barcode.keepBothButton()->toolTip(), meaning(barcode, "keepBothMeaning").section(QStringLiteral(": "), 1));
    auto& name = open(clash("name"));
    EXPECT_FALSE(name.keepBothButton()->isEnabled());
    EXPECT_TRUE(meaning(name, "keepBothMeaning").contains(QStringLiteral("not possible")));
}

TEST_F(ProductSyncConflictDialogTest, TheAnswerReadsBackFromItsMap)
{
    const ProductConflictResolutionResult answer{P::changedBoth, QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(ProductConflictResolutionResult::fromVariantMap(answer.toVariantMap()), answer);
    // An unknown resolution name must give no result at all, rather than fall back to some default
    // choice.
    EXPECT_EQ(ProductConflictResolutionResult::fromVariantMap({{QStringLiteral("resolution"), QStringLiteral("nope")}}),
              std::nullopt);
    const ProductConflictInfo info = clash("barcode");
    const ProductConflictInfo back = ProductConflictInfo::fromVariantMap(info.toVariantMap());
    EXPECT_EQ(back.localProduct.barcode, info.localProduct.barcode);
    EXPECT_EQ(back.remoteBarcode, info.remoteBarcode);
    EXPECT_EQ(back.conflictType, info.conflictType);
    EXPECT_EQ(toString(P::changedRemoteName), QStringLiteral("ProductConflictResolution.changedRemoteName"));
}

// The dialog speaks the program's language, right to left in Arabic; its
// refusals too.
TEST_F(ProductSyncConflictDialogTest, SpeaksTheProgramsLanguage)
{
    struct Case {
        const char* language;
        const char* kind;
        const char* title;
        const char* field;
        const char* equal;
    };
    const Case cases[] = {
        {"en", "barcode", "Barcode Conflict", "Barcode", "Barcodes cannot be the same"},
        {"en", "name", "Name Conflict", "Name", "Names cannot be the same"},
        {"ar", "barcode", "تعارض في الباركود", "الباركود", "لا يمكن أن يتطابق الباركودان"},
        {"ar", "name", "تعارض في الاسم", "الاسم", "لا يمكن أن يتطابق الاسمان"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.kind);
        // Set before open(), so that the dialog is built in the language under test.
        useLanguage(c.language);
        const bool arabic = QLatin1String(c.language) == QLatin1String("ar");
        auto& d = open(clash(c.kind));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("conflictTitle"))->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QStringList texts;
        for (const QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
        // QStringList::contains() matches whole entries, so the field caption has to stand in a
        // label of its own; being part of a longer text is not enough.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.field))) << texts.join(QLatin1Char('|')).toStdString();
        // Both sides changed to one value.
        retype(d.findChild<QLineEdit*>(QStringLiteral("localField")), QStringLiteral("Same"));
        // "Same" differs from both initial values, so the check for unchanged values passes and
        // the one for equal values is reached, for either kind.
        retype(d.findChild<QLineEdit*>(QStringLiteral("remoteField")), QStringLiteral("Same"));
        QTest::mouseClick(d.resolveButton(), Qt::LeftButton);
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.equal));
        EXPECT_TRUE(d.isVisible());
        for (const ThemeCase& t : kGrabThemes) {
            applyTheme(t.theme());
            // Destroys the dialog that d refers to. The grabs therefore come after the last check
            // on d.
            auto& shown = open(clash(c.kind));
            shown.resize(540, 600);
            grabToPng(&shown, QStringLiteral("product_%1_clash_%2_%3")
                                  .arg(QLatin1String(c.kind), QLatin1String(c.language), QLatin1String(t.suffix)));
        }
        applyTheme();
    }
    // The tests above compare with English texts, so the language must not stay Arabic. The checks
    // in this test are EXPECTs, which carry on after a failure; a failing ASSERT would return
    // before this line.
    useLanguage("en");
}

// Latin names and the server's English message start on the page's reading
// side, as the Arabic titles beside them do.
TEST_F(ProductSyncConflictDialogTest, LatinTextsStartOnTheReadingSide)
{
    const char* languages[] = {"en", "ar"};
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        useLanguage(language);
        const bool rtl = QLatin1String(language) == QLatin1String("ar");
        auto& d = open(clash("barcode"));
        d.resize(540, 620);
        // The new size has to be laid out before the positions of the texts are measured.
        QCoreApplication::processEvents();
        // These texts must match what clash("barcode") fills in, the message with its %1 replaced
        // included.
        expectTextsOnReadingSide(d, {QStringLiteral("Arabic Coffee 250g"), QStringLiteral("Coffee (remote)"),
                                 QStringLiteral("A product on the server already uses this barcode.")}, rtl);
        // Closes the dialog before the language changes, so none built in the old language is
        // alive during the switch.
        dialog.reset();
    }
    useLanguage("en");
}

TEST_F(ProductSyncConflictDialogTest, Grabs)
{
    for (const ThemeCase& t : kGrabThemes) {
        applyTheme(t.theme());
        for (const char* kind : {"barcode", "name"}) {
            auto& d = open(clash(kind));
            d.resize(540, 600);
            // Gives names such as product_name_clash_ plus the theme's suffix. The grabs of the
            // language test carry the language before the suffix, which keeps the two sets apart.
            grabToPng(&d, QStringLiteral("product_%1_clash_%2").arg(QLatin1String(kind), QLatin1String(t.suffix)));
        }
    }
    applyTheme();
}

}  // namespace
}  // namespace orvo::test
