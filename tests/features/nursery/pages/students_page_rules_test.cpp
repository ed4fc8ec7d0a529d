// The students page's rules without the page: the status filter, paging,
// what a student owes (documents kept, remainders, currencies), the class
// texts and fields, the panel's texts and the class picture.
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/services/student_balance_service.h"
#include "app/features/nursery/services/students_page_reads.h"
#include "app/features/nursery/widgets/group_picture.h"
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/features/nursery/widgets/student_panel_summary.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/services/money/currency_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace orvo::test {
namespace {

// Checks the students page's rules mostly as plain calls on rows built in memory: pupil() and
// doc() make the rows, tables of cases feed them to the filter, the paging model, the balance
// service and the text functions, and the results are compared in order. Two balance tests use the
// database fixture, one after setting the main currency and one to load stored documents. The last
// test builds a side panel without showing it and reads the texts of its summary.
db::Student pupil(qint64 id, const QString& status, bool deleted = false)
{
    db::Student s;
    s.id = id;
    s.firstName = QStringLiteral("S%1").arg(id);
    s.status = status;
    if (deleted) s.deletedAt = sql::DateTime::currentDateTime();
    return s;
}

// The payment status follows from the paid amount alone: above zero is partially paid, otherwise
// unpaid. So doc(100, 120) is still partially paid, and a case that needs a paid document sets the
// status afterwards.
Invoice doc(double total, double paid, const QString& type = QStringLiteral("posOrder"),
            std::optional<qint64> subscription = std::nullopt)
{
    Invoice d;
    d.total = total;
    d.amountPaid = paid;
    d.rawOrderType = type;
    d.subscriptionId = subscription;
    d.paymentStatus = paid > 0 ? PaymentStatus::partiallyPaid : PaymentStatus::unpaid;
    return d;
}

// Rows 4 and 5 carry an ordinary status and a deletion time; the deletion wins, so they appear
// under "deleted" and nowhere else.
TEST(StudentsPageRules, StatusFilterKeepsDeletedStudentsUnderDeletedOnly)
{
    // Row 6 is written "Active" with a capital: the status is matched exactly, so "active" keeps
    // row 1 alone, while "all" keeps row 6 too.
    const std::vector<db::Student> rows = {pupil(1, "active"), pupil(2, "inactive"), pupil(3, "graduated"),
                                           pupil(4, "active", true), pupil(5, "graduated", true), pupil(6, "Active")};
    // A filter name the rule does not know acts as "all", which still leaves out the deleted rows.
    const struct {
        const char* filter;
        std::vector<qint64> kept;
    } cases[] = {{"active", {1}},         {"inactive", {2}},           {"graduated", {3}},
                 {"deleted", {4, 5}},     {"all", {1, 2, 3, 6}},       {"whatever", {1, 2, 3, 6}}};
    for (const auto& c : cases) {
        std::vector<qint64> ids;
        for (const auto& s : filterStudents(rows, QString::fromLatin1(c.filter))) ids.push_back(s.id);
        EXPECT_EQ(ids, c.kept) << c.filter;
    }
}

// The model shows 40 rows, then 20 more with each fetch, and adds one progress row while students
// are still held back.
TEST(StudentsPageRules, PagingShowsFortyThenTwentyMoreWithAProgressRow)
{
    StudentListModel model;
    std::vector<db::Student> rows;
    for (int i = 1; i <= 45; ++i) rows.push_back(pupil(i, "active"));
    model.setStudents(rows);
    // Of 45 students 40 are shown, and the progress row makes 41; counted from zero it stands at
    // index 40.
    EXPECT_EQ(model.rowCount(), 41);
    EXPECT_TRUE(model.index(40).data(StudentListModel::progressRole).toBool());
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // The step of 20 is cut at the 5 that are left, and the progress row goes, so the count is 45
    // and not 46.
    EXPECT_EQ(model.rowCount(), 45);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.studentAt(44)->id, 45);

    for (int i = 46; i <= 100; ++i) rows.push_back(pupil(i, "active"));
    model.setStudents(rows);
    // Brings the list back to the first 40, after the fetch above had widened it.
    model.resetPaging();
    std::vector<int> shown{model.displayedCount()};
    while (model.canFetchMore({})) {
        model.fetchMore({});
        // Capped at the number of students, so the last step compares as 100 even if the model's
        // own count runs past the end.
        shown.push_back(std::min(model.displayedCount(), 100));
    }
    EXPECT_EQ(shown, (std::vector<int>{40, 60, 80, 100}));
    EXPECT_EQ(model.rowCount(), 100);
}

// The open part is the total less the paid amount, except that a paid status or a tiny remainder
// counts as nothing.
TEST(StudentsPageRules, OutstandingAmountOfADocument)
{
    // 100 less 99.995 leaves 0.005, which counts as 0, while 100 less 99.98 leaves 0.02 and is
    // owed. An overpaid document that is only partially paid gives -20, not 0; leaving it out of a
    // statement is the work of collect().
    const struct {
        double total, paid;
        PaymentStatus status;
        double open;
    } cases[] = {{100, 99.995, PaymentStatus::partiallyPaid, 0.0}, {100, 99.98, PaymentStatus::partiallyPaid, 0.02},
                 {100, 99.98, PaymentStatus::paid, 0.0},      {100, 120, PaymentStatus::paid, 0.0},
                 {100, 120, PaymentStatus::partiallyPaid, -20.0},    {80, 30, PaymentStatus::partiallyPaid, 50.0}};
    for (const auto& c : cases) {
        Invoice d = doc(c.total, c.paid);
        d.paymentStatus = c.status;
        EXPECT_NEAR(StudentBalanceService::outstandingAmount(d), c.open, 1e-9) << c.total << " " << c.paid;
    }
    // An overpaid document is not owed and adds nothing.
    const auto s = StudentBalanceService::collect({doc(100, 120), doc(100, 99.98)}, {}, {});
    ASSERT_EQ(s.direct.size(), 1u);
    EXPECT_NEAR(s.balanceUsd, 0.02, 1e-9);
}

// The two sources are filtered differently. Own documents lose quotations, cancelled and deleted
// ones; the parent's are kept when their subscription is in the given set and they are not
// cancelled.
TEST(StudentsPageRules, StatementKeepsOwnDebtsAndThisStudentsSubscriptionDocuments)
{
    Invoice deleted = doc(10, 0);
    deleted.deletedAt = QDateTime::currentDateTime();
    // Of these six only 20 (with 5 paid) and 30 remain: two are quotations, one is cancelled and
    // one is deleted.
    const std::vector<Invoice> own = {doc(10, 0, "quotation"), doc(10, 0, "quotation_CONFIRMED"),
                                      doc(10, 0, "posOrder_CANCELLED"), deleted, doc(20, 5), doc(30, 0, "salesOrder")};
    // With the set {7}, 40, 15 and 25 remain. 50 belongs to subscription 8, 60 to none, and 70 is
    // cancelled; 15 stays although it is a quotation.
    const std::vector<Invoice> parent = {doc(40, 0, "posOrder", 7),  doc(50, 0, "posOrder", 8),
                                         doc(60, 0, "posOrder"),     doc(70, 0, "posOrder_CANCELLED", 7),
                                         doc(15, 0, "quotation", 7), doc(25, 0, "posOrder", 7)};
    const StudentStatement s = StudentBalanceService::collect(own, parent, {7});
    ASSERT_EQ(s.direct.size(), 2u);
    EXPECT_EQ(s.direct[0].total, 20);
    EXPECT_EQ(s.direct[1].total, 30);
    // Subscription documents only skip cancelled ones, in the order read.
    ASSERT_EQ(s.subscription.size(), 3u);
    EXPECT_EQ(s.subscription[0].total, 40);
    EXPECT_EQ(s.subscription[1].total, 15);
    EXPECT_EQ(s.subscription[2].total, 25);
    // The first term is 15 because 5 of the 20 are paid; the sum is 125.
    EXPECT_NEAR(s.balanceUsd, 15 + 30 + 40 + 15 + 25, 1e-9);
    const auto all = s.all();
    ASSERT_EQ(all.size(), 5u);
    // all() puts the direct documents first, so index 3 is the second subscription document.
    EXPECT_EQ(all[3].total, 15);
}

// Adds nothing to the fixture; it gives the two tests that need a database a suite of their own.
class StudentsBalanceMoneyTest : public DataServiceFixture {};

// Documents are turned into dollars by their own stored rate before they are added, and the sum is
// turned into the main currency only for display.
TEST_F(StudentsBalanceMoneyTest, DocumentsOfTwoCurrenciesAreSummedInUsdAndShownInTheMainCurrency)
{
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    // 1,119,000 at 89,500 to the dollar is about 12.503; with the 12.5 below that makes 25.003,
    // hence the tolerance of 0.01.
    Invoice lbp = doc(1119000, 0);
    lbp.historicalMainCurrency = QStringLiteral("LBP");
    lbp.historicalExchangeRate = 89500;
    Invoice usd = doc(12.5, 0);
    usd.historicalMainCurrency = QStringLiteral("USD");
    const StudentStatement s = StudentBalanceService::collect({lbp, usd}, {}, {});
    EXPECT_NEAR(s.balanceUsd, 25.0, 0.01);
    EXPECT_EQ(StudentSidePanel::balanceText(s.balanceUsd),
              CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(s.balanceUsd)));
    EXPECT_TRUE(StudentSidePanel::balanceText(s.balanceUsd).contains(QStringLiteral("LBP")));
}

// load() reads the rows itself: the documents of the student's own contact, and those of the
// parent's contact that belong to this student's subscriptions.
TEST_F(StudentsBalanceMoneyTest, LoadReadsTheStudentsContactAndTheParentsSubscriptionDocuments)
{
    const Contact own = customer(QStringLiteral("Kid account"));
    const Contact parent = customer(QStringLiteral("Parent"));
    auto add = [&](const Contact& c, double total, std::optional<qint64> subscription, bool deleted = false) {
        auto row = db::InvoicesCompanion::insert(sql::DateTime::currentDateTime(), *c.id, total, 0.0, total);
        row.orderType = QStringLiteral("posOrder");
        row.subscriptionId = subscription;
        if (deleted) row.deletedAt = std::optional(sql::DateTime::currentDateTime());
        db->invoices().insert(row);
    };
    // The product goes in before the subscriptions that name it.
    addProductRow(QStringLiteral("care"), 100);
    auto subscription = [&] {
        return db->subscriptions().insert(
            db::SubscriptionsCompanion::insert(*parent.id, QStringLiteral("p-care"), sql::DateTime::currentDateTime()));
    };
    const qint64 mine = subscription();
    const qint64 theirs = subscription();
    add(own, 10, std::nullopt);
    add(own, 99, std::nullopt, true);
    add(parent, 20, mine);
    add(parent, 40, theirs);
    db::Student student = pupil(5, "active");
    student.contactId = own.id;
    student.parentContactId = parent.id;
    // Whose subscription it is comes from this lookup: student 5 gets {mine}, so the 40 under
    // theirs is left out.
    const StudentBalanceService service(*db, [mine](qint64 id) { return id == 5 ? QSet<qint64>{mine} : QSet<qint64>{}; });
    const StudentStatement s = service.load(student);
    EXPECT_EQ(s.direct.size(), 1u);
    EXPECT_EQ(s.subscription.size(), 1u);
    // 10 from the student's own contact and 20 from the parent's; the deleted 99 and the other
    // subscription's 40 do not count.
    EXPECT_NEAR(s.balanceUsd, 30, 1e-9);
}

// Covers the class rules: capacity as text and as input, the refusal to delete, search, the status
// filter and the admin field.
TEST(StudentsPageRules, ClassTextsFieldsAndSearch)
{
    EXPECT_EQ(StudentsPageReads::capacityText(12, 20), QStringLiteral("12/20 students"));
    // A class without a capacity shows the infinity sign where the limit would stand.
    EXPECT_EQ(StudentsPageReads::capacityText(0, std::nullopt), QStringLiteral("0/\u221E students"));
    EXPECT_EQ(StudentsPageReads::capacityText(3, std::nullopt, true), QStringLiteral("3/\u221E طالب"));
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral(" 15 ")), 15);
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("1.5")), std::nullopt);
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(StudentsPageReads::parseCapacity(QString()), std::nullopt);
    // A negative number is parsed as it stands. Refusing it is the class form's part, which keeps
    // the sheet open for "-5".
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("-5")), -5);
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("\u0661\u0662")), 12) << "Arabic-Indic digits";
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("\u06F2\u06F0")), 20) << "Persian keyboard digits";
    // Arabic digits around the Arabic decimal separator are refused just as "1.5" is.
    EXPECT_EQ(StudentsPageReads::parseCapacity(QStringLiteral("\u0661\u066B\u0665")), std::nullopt) << "1.5";
    // A text means the deletion is refused and no value means it may go on; one student is enough
    // to refuse.
    EXPECT_EQ(StudentsPageReads::deleteRefusal(1, false),
              QStringLiteral("Cannot delete group with 1 students. Please reassign them first."));
    EXPECT_EQ(StudentsPageReads::deleteRefusal(0, false), std::nullopt);

    db::StudentGroup g;
    g.name = QStringLiteral("Sunflowers");
    g.teacherName = QStringLiteral("Anastasia");
    // Found in the teacher's name, Anastasia, so the search covers more than the class name, and
    // it ignores case.
    EXPECT_TRUE(StudentsPageReads::groupMatches(g, QStringLiteral("ana")));
    EXPECT_TRUE(StudentsPageReads::groupMatches(g, QStringLiteral("SUN")));
    // The search text is not trimmed: "Sunflowers" holds "sun" but not "sun" followed by a space.
    EXPECT_FALSE(StudentsPageReads::groupMatches(g, QStringLiteral("sun ")));

    db::StudentGroup inactive = g;
    inactive.isActive = false;
    g.isActive = true;
    db::StudentGroup gone = g;
    // A copy of the active class with a deletion time. It counts as inactive, which makes 1 under
    // active, 2 under inactive and 3 under all.
    gone.deletedAt = sql::DateTime::currentDateTime();
    EXPECT_EQ(StudentsPageReads::filterGroups({g, inactive, gone}, QStringLiteral("active")).size(), 1u);
    EXPECT_EQ(StudentsPageReads::filterGroups({g, inactive, gone}, QStringLiteral("inactive")).size(), 2u);
    EXPECT_EQ(StudentsPageReads::filterGroups({g, inactive, gone}, QStringLiteral("all")).size(), 3u);

    // The admin field: none for a class without admin unless main user; the id when the name is unknown.
    db::StudentGroup led = g;
    led.coachUserId = QStringLiteral("7");
    EXPECT_EQ(StudentGroupPanel::adminText(g, std::nullopt, false), std::nullopt);
    EXPECT_EQ(StudentGroupPanel::adminText(g, std::nullopt, true), QStringLiteral("Not Assigned"));
    EXPECT_EQ(StudentGroupPanel::adminText(led, std::nullopt, false), QStringLiteral("User ID: 7"));
    EXPECT_EQ(StudentGroupPanel::adminText(led, QStringLiteral("maya"), false), QStringLiteral("maya"));
}

// Calls the side panel's text functions directly; no panel is built.
TEST(StudentsPageRules, PanelTexts)
{
    EXPECT_EQ(StudentSidePanel::attendanceText({{QStringLiteral("present"), 3}, {QStringLiteral("total"), 4}}, false),
              QStringLiteral("3/4"));
    EXPECT_EQ(StudentSidePanel::attendanceText({}, false), QStringLiteral("\u2014"));
    // With the second argument set the answer is a dash although a total is there.
    EXPECT_EQ(StudentSidePanel::attendanceText({{QStringLiteral("total"), 4}}, true), QStringLiteral("\u2014"));
    // Three entries need no link; with five it counts the two beyond those three.
    EXPECT_EQ(StudentSidePanel::viewAllText(3), QString());
    EXPECT_EQ(StudentSidePanel::viewAllText(5), QStringLiteral("View All (+2)"));
    // The 17 characters are cut to the first 9 and three dots, 12 in all, while the 10 of
    // "report.pdf" stay whole.
    EXPECT_EQ(StudentSidePanel::chipLabel(QStringLiteral("holiday_photo.png")), QStringLiteral("holiday_p..."));
    EXPECT_EQ(StudentSidePanel::chipLabel(QStringLiteral("report.pdf")), QStringLiteral("report.pdf"));

    db::StudentNote note;
    // Names, data and types are parallel JSON lists matched by position. The type list is one
    // short here, so the second chip falls back to the general binary type; the data is base64,
    // and "aGk=" decodes to "hi".
    note.attachmentNames = QStringLiteral("[\"a.png\",\"b.txt\"]");
    note.attachmentData = QStringLiteral("[\"aGk=\",\"aGk=\"]");
    note.attachmentTypes = QStringLiteral("[\"image/png\"]");
    const auto chips = StudentSidePanel::chipsOf(note);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].type, QStringLiteral("image/png"));
    EXPECT_EQ(chips[1].type, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(chips[1].bytes, QByteArray("hi"));
    note.attachmentData = QStringLiteral("");
    EXPECT_TRUE(StudentSidePanel::chipsOf(note).empty());
}

// Whatever its size or format, a readable picture comes out 300 wide with its proportions kept,
// and as JPEG.
TEST(StudentsPageRules, ClassPictureIsThreeHundredWideJpegAndOtherBytesAreRefused)
{
    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    const auto prepared = GroupPicture::prepare(png);
    ASSERT_TRUE(prepared);
    QBuffer read;
    read.setData(*prepared);
    read.open(QIODevice::ReadOnly);
    // The format is read from the prepared bytes themselves; 1200 by 800 scaled to a width of 300
    // gives a height of 200.
    QImageReader reader(&read);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(300, 200));

    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray smallPng;
    QBuffer b2(&smallPng);
    b2.open(QIODevice::WriteOnly);
    small.save(&b2, "PNG");
    QImage enlarged;
    ASSERT_TRUE(enlarged.loadFromData(*GroupPicture::prepare(smallPng)));
    // Small pictures are enlarged as well: 100 by 50 becomes 300 by 150.
    EXPECT_EQ(enlarged.size(), QSize(300, 150));

    // Bytes that do not decode as an image give no value, which a caller has to check before using
    // the result.
    EXPECT_FALSE(GroupPicture::prepare(QByteArray("just some text, not a picture")));
}

// A typed parent that is the linked contact, its phone written with or
// without spaces, shows once, as the primary parent.
TEST(StudentSidePanelParents, TheTypedParentWhoIsTheLinkedContactShowsOnce)
{
    for (const char* typedPhone : {"+961 70111222", "+96170111222"}) {
        SCOPED_TRACE(typedPhone);
        StudentPanelData data;
        data.student.firstName = QStringLiteral("Maya");
        data.student.parentName = QStringLiteral("Rita Haddad");
        data.student.parentPhone = QString::fromLatin1(typedPhone);
        Contact rita;
        rita.id = QStringLiteral("c-rita");
        rita.name = QStringLiteral("Rita Haddad");
        rita.phoneNumber = QStringLiteral("+96170111222");
        data.linkedContact = rita;
        StudentSidePanel panel;
        panel.setData(data);
        // Reads the texts from the summary child, which has them after setData() without the panel
        // being shown.
        const QStringList texts = panel.findChild<StudentPanelSummary*>()->texts();
        EXPECT_EQ(texts.count(QStringLiteral("Rita Haddad")), 1) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Secondary Parent/Guardian")));
    }
}

}  // namespace
}  // namespace orvo::test
