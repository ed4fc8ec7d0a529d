// Every page route of the program, with the argument keys it reads, in one
// place: a feature registers its page under the same constant the others open
// it with. A route with arguments takes them as a struct, so a page opened
// with another route's key does not compile. Header only; any thread.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct Invoice;

// A page route's name.
struct Route {
    const char* path;

    [[nodiscard]] QString name() const { return QString::fromLatin1(path); }
    friend bool operator==(const Route& a, const Route& b) { return QLatin1String(a.path) == QLatin1String(b.path); }
};

// A route whose page needs arguments of type `Arguments` (a struct with
// `toMap()` and `fromMap()`, the only places its keys are spelt).
template <class Arguments>
struct RouteWith : Route {};

namespace routes {

// The main window's frame, opened on one of its pages (a page key) or on
// the user's own first page.
struct HomeArgs {
    std::optional<QString> initialPageKey;
    [[nodiscard]] QVariantMap toMap() const
    {
        return initialPageKey ? QVariantMap{{QStringLiteral("initialPageKey"), *initialPageKey}} : QVariantMap{};
    }
    // A link's older "initialTab" names the page too.
    [[nodiscard]] static HomeArgs fromMap(const QVariantMap& map)
    {
        HomeArgs args;
        for (const char* name : {"initialTab", "initialPageKey"}) {
            const QString key = map.value(QLatin1String(name)).toString();
            if (!key.isEmpty()) args.initialPageKey = key;
        }
        return args;
    }
};
// The assistant's start page, and where its way to a page leads.
struct AssistantHomeArgs {
    std::function<void(const QString& pageKey)> onNavigateToApp;
    [[nodiscard]] QVariantMap toMap() const
    {
        return {{QStringLiteral("onNavigateToApp"), QVariant::fromValue(onNavigateToApp)}};
    }
    [[nodiscard]] static AssistantHomeArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("onNavigateToApp")).value<std::function<void(const QString&)>>()};
    }
};

// A record's details page opened on one tab.
struct ContactDetailsArgs {
    QString contactId;
    int initialTabIndex = 0;
    [[nodiscard]] QVariantMap toMap() const
    {
        return {{QStringLiteral("contactId"), contactId}, {QStringLiteral("initialTabIndex"), initialTabIndex}};
    }
    [[nodiscard]] static ContactDetailsArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("contactId")).toString(), map.value(QStringLiteral("initialTabIndex")).toInt()};
    }
};
// A new contact, or the contact to edit.
struct AddContactArgs {
    QString contactId;  // empty: a new contact
    [[nodiscard]] QVariantMap toMap() const
    {
        return contactId.isEmpty() ? QVariantMap{} : QVariantMap{{QStringLiteral("contactId"), contactId}};
    }
    [[nodiscard]] static AddContactArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("contactId")).toString()};
    }
};
struct StudentDetailsArgs {
    qint64 studentId = 0;
    int initialTabIndex = 0;
    // Shown inside another record's page: no way to the student list.
    bool isEmbedded = false;
    [[nodiscard]] QVariantMap toMap() const
    {
        return {{QStringLiteral("studentId"), studentId},
                {QStringLiteral("initialTabIndex"), initialTabIndex},
                {QStringLiteral("isEmbedded"), isEmbedded}};
    }
    [[nodiscard]] static StudentDetailsArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("studentId")).toLongLong(), map.value(QStringLiteral("initialTabIndex")).toInt(),
                map.value(QStringLiteral("isEmbedded")).toBool()};
    }
};
// The student form: a new student, or the one to edit.
struct StudentFormArgs {
    std::optional<qint64> studentId;
    [[nodiscard]] QVariantMap toMap() const
    {
        return studentId ? QVariantMap{{QStringLiteral("studentId"), *studentId}} : QVariantMap{};
    }
    [[nodiscard]] static StudentFormArgs fromMap(const QVariantMap& map)
    {
        if (!map.contains(QStringLiteral("studentId"))) return {};
        return {map.value(QStringLiteral("studentId")).toLongLong()};
    }
};
// The attendance history of the students linked to one contact, or of one
// student (with the contact it was opened from, if any).
struct StudentAttendanceArgs {
    QString contactId;
    QString contactName;
    std::optional<qint64> studentId;  // none: the contact's linked students
    QString studentName;
    [[nodiscard]] QVariantMap toMap() const
    {
        QVariantMap map;
        if (!contactId.isEmpty()) {
            map.insert(QStringLiteral("contactId"), contactId);
            map.insert(QStringLiteral("contactName"), contactName);
        }
        if (studentId) {
            map.insert(QStringLiteral("studentId"), *studentId);
            map.insert(QStringLiteral("studentName"), studentName);
        }
        return map;
    }
    [[nodiscard]] static StudentAttendanceArgs fromMap(const QVariantMap& map)
    {
        StudentAttendanceArgs args{map.value(QStringLiteral("contactId")).toString(),
                                   map.value(QStringLiteral("contactName")).toString(), std::nullopt,
                                   map.value(QStringLiteral("studentName")).toString()};
        if (map.contains(QStringLiteral("studentId"))) args.studentId = map.value(QStringLiteral("studentId")).toLongLong();
        return args;
    }
};
struct ProductDetailsArgs {
    QString productId;
    [[nodiscard]] QVariantMap toMap() const { return {{QStringLiteral("productId"), productId}}; }
    [[nodiscard]] static ProductDetailsArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("productId")).toString()};
    }
};
struct InvoiceDetailsArgs {
    qint64 invoiceId = 0;
    [[nodiscard]] QVariantMap toMap() const { return {{QStringLiteral("invoiceId"), invoiceId}}; }
    [[nodiscard]] static InvoiceDetailsArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("invoiceId")).toLongLong()};
    }
};
struct TaskDetailsArgs {
    qint64 taskId = 0;
    [[nodiscard]] QVariantMap toMap() const { return {{QStringLiteral("taskId"), taskId}}; }
    [[nodiscard]] static TaskDetailsArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("taskId")).toLongLong()};
    }
};
// The documents of one contact, shown inside the contact's panel.
struct ContactOrdersArgs {
    QString contactId;
    QString contactName;
    [[nodiscard]] QVariantMap toMap() const
    {
        return {{QStringLiteral("contactId"), contactId},
                {QStringLiteral("contactName"), contactName},
                {QStringLiteral("embedded"), true}};
    }
    [[nodiscard]] static ContactOrdersArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("contactId")).toString(), map.value(QStringLiteral("contactName")).toString()};
    }
};
// A contact's statement, shown inside the contact's panel: the way back and
// what a tapped document opens are the panel's.
struct ContactStatementArgs {
    using InvoiceTap = std::function<void(const Invoice& invoice, const std::vector<Invoice>& shown, int index)>;
    QString contactId;
    std::function<void()> onBack;
    InvoiceTap onInvoiceTap;
    [[nodiscard]] QVariantMap toMap() const
    {
        return {{QStringLiteral("contactId"), contactId},
                {QStringLiteral("embedded"), true},
                {QStringLiteral("onBack"), QVariant::fromValue(onBack)},
                {QStringLiteral("onInvoiceTap"), QVariant::fromValue(onInvoiceTap)}};
    }
    [[nodiscard]] static ContactStatementArgs fromMap(const QVariantMap& map)
    {
        return {map.value(QStringLiteral("contactId")).toString(),
                map.value(QStringLiteral("onBack")).value<std::function<void()>>(),
                map.value(QStringLiteral("onInvoiceTap")).value<InvoiceTap>()};
    }
};

// A conversation, by its id, else by the other user; a name left empty shows "Chat".
struct ChatArgs {
    QString conversationId;
    QString chatId;
    QString otherUserId;
    QString chatName;
    bool isGroup = false;
    QString scrollToMessageId;
    std::function<void()> onBack;  // empty: the screen's own way back
    bool backArrow = false;
    [[nodiscard]] QVariantMap toMap() const
    {
        QVariantMap map{{QStringLiteral("isGroup"), isGroup}, {QStringLiteral("backArrow"), backArrow}};
        const auto text = [&map](const char* key, const QString& value) {
            if (!value.isEmpty()) map.insert(QLatin1String(key), value);
        };
        text("conversationId", conversationId);
        text("chatId", chatId);
        text("otherUserId", otherUserId);
        text("chatName", chatName);
        text("scrollToMessageId", scrollToMessageId);
        if (onBack) map.insert(QStringLiteral("onBack"), QVariant::fromValue(onBack));
        return map;
    }
    // A link's older "recipientName" stands for the name.
    [[nodiscard]] static ChatArgs fromMap(const QVariantMap& map)
    {
        const auto text = [&map](const char* key) { return map.value(QLatin1String(key)).toString(); };
        ChatArgs args{text("conversationId"), text("chatId"),  text("otherUserId"),
                      text("chatName"),       false,           text("scrollToMessageId"),
                      map.value(QStringLiteral("onBack")).value<std::function<void()>>(),
                      map.value(QStringLiteral("backArrow")).toBool()};
        if (args.chatName.isEmpty()) args.chatName = text("recipientName");
        args.isGroup = map.value(QStringLiteral("isGroup")).toBool();
        return args;
    }
};

// What a host embedding the event attendance page hears from it.
struct EventAttendanceHost {
    std::function<void()> onClose;                  // back, and after an archive
    std::function<void(qint64 eventId)> onNavigate;  // previous or next of the host's list
};
// The event attendance page: the event, the host's list (for previous and
// next) and the host's callbacks.
struct EventAttendanceArgs {
    qint64 eventId = 0;
    QList<qint64> eventIds;
    EventAttendanceHost host;
    [[nodiscard]] QVariantMap toMap() const
    {
        QVariantList ids;
        for (const qint64 id : eventIds) ids << id;
        return {{QStringLiteral("eventId"), eventId},
                {QStringLiteral("eventIds"), ids},
                {QStringLiteral("embedded"), true},
                {QStringLiteral("host"), QVariant::fromValue(host)}};
    }
    [[nodiscard]] static EventAttendanceArgs fromMap(const QVariantMap& map)
    {
        EventAttendanceArgs args{map.value(QStringLiteral("eventId")).toLongLong(), {},
                                 map.value(QStringLiteral("host")).value<EventAttendanceHost>()};
        for (const QVariant& id : map.value(QStringLiteral("eventIds")).toList()) args.eventIds << id.toLongLong();
        return args;
    }
};
// The event form: a new event, or the one to edit.
struct CreateEventArgs {
    std::optional<qint64> eventId;
    [[nodiscard]] QVariantMap toMap() const
    {
        return eventId ? QVariantMap{{QStringLiteral("eventId"), *eventId}} : QVariantMap{};
    }
    [[nodiscard]] static CreateEventArgs fromMap(const QVariantMap& map)
    {
        if (!map.contains(QStringLiteral("eventId"))) return {};
        return {map.value(QStringLiteral("eventId")).toLongLong()};
    }
};

inline constexpr RouteWith<HomeArgs> home{{"/home"}};
inline constexpr RouteWith<ChatArgs> chat{{"/chat"}};
inline constexpr RouteWith<AssistantHomeArgs> assistantHome{{"/assistant_home"}};
inline constexpr Route kitchenDisplay{"/kitchen_display"};
inline constexpr RouteWith<ProductDetailsArgs> productDetails{{"/product_details"}};
inline constexpr Route addProduct{"/add_product"};
inline constexpr Route addExpense{"/add_expense"};
inline constexpr RouteWith<ContactDetailsArgs> contactDetails{{"/contact_details"}};
inline constexpr RouteWith<AddContactArgs> addContact{{"/add_contact"}};
inline constexpr RouteWith<ContactOrdersArgs> contactOrders{{"/contact_orders"}};
inline constexpr RouteWith<ContactStatementArgs> contactStatement{{"/contact_statement"}};
inline constexpr RouteWith<InvoiceDetailsArgs> invoiceDetails{{"/invoice_details"}};
inline constexpr RouteWith<TaskDetailsArgs> taskDetails{{"/task_details"}};
inline constexpr RouteWith<StudentDetailsArgs> studentDetails{{"/student_details"}};
inline constexpr RouteWith<StudentFormArgs> studentForm{{"/student_form"}};
inline constexpr RouteWith<StudentAttendanceArgs> studentAttendance{{"/student_attendance"}};
inline constexpr RouteWith<EventAttendanceArgs> eventAttendance{{"/event_attendance"}};
inline constexpr RouteWith<CreateEventArgs> createEvent{{"/create_event"}};
inline constexpr Route warehouseStock{"/warehouse_stock"};
inline constexpr Route warehouseManagement{"/warehouse_management"};
inline constexpr Route transferOrders{"/transfer_orders"};
inline constexpr Route syncSettings{"/sync_settings"};

// The root navigator's own routes (POSApp builds their pages itself, before
// any feature is registered): not in `all`, which the page registry serves.
inline constexpr Route login{"/login"};
// The till's older name of the home route.
inline constexpr Route pos{"/pos"};
inline constexpr Route apps{"/apps"};

// Every route above but the root navigator's own: the composition's self-check asks each for a factory.
inline constexpr std::array<Route, 22> all{
    home,          chat,           assistantHome,    kitchenDisplay,    productDetails, addProduct,
    addExpense,    contactDetails, addContact,       contactOrders,     contactStatement, invoiceDetails,
    taskDetails,   studentDetails, studentForm,      studentAttendance, eventAttendance,  createEvent,
    warehouseStock, warehouseManagement, transferOrders, syncSettings};

}  // namespace routes

// A page of the main window by its logical key ("sales"): a kind of its own,
// so a route is not handed where a key is meant (the stock page is both).
struct PageKey {
    const char* key;

    [[nodiscard]] QString name() const { return QString::fromLatin1(key); }
    friend bool operator==(const PageKey& a, const PageKey& b) { return QLatin1String(a.key) == QLatin1String(b.key); }
};

namespace pageKeys {

inline constexpr PageKey apps{"apps"};
inline constexpr PageKey attendance{"attendance"};
inline constexpr PageKey calendar{"calendar"};
inline constexpr PageKey contacts{"contacts"};
inline constexpr PageKey expenses{"expenses"};
inline constexpr PageKey hr{"hr"};
inline constexpr PageKey inventory{"inventory"};
inline constexpr PageKey messages{"messages"};
inline constexpr PageKey pos{"pos"};
inline constexpr PageKey productDetails{"product_details"};
inline constexpr PageKey purchase{"purchase"};
inline constexpr PageKey recurring{"recurring"};
inline constexpr PageKey reports{"reports"};
inline constexpr PageKey sales{"sales"};
inline constexpr PageKey scheduled{"scheduled"};
inline constexpr PageKey settings{"settings"};
inline constexpr PageKey students{"students"};
inline constexpr PageKey tables{"tables"};
inline constexpr PageKey transferOrders{"transfer_orders"};
inline constexpr PageKey warehouseManagement{"warehouse_management"};
inline constexpr PageKey warehouseStock{"warehouse_stock"};

// Every key a feature registers a page for.
inline constexpr std::array<PageKey, 21> all{apps, attendance, calendar, contacts, expenses, hr, inventory, messages, pos, productDetails, purchase, recurring, reports, sales, scheduled, settings, students, tables, transferOrders, warehouseManagement, warehouseStock};

}  // namespace pageKeys

}  // namespace orvo
