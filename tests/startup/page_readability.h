// Every page the program registers, opened through its composition on a file
// of a few rows and on an empty one, at 1280x720 and 1024x600, in English and
// in Arabic: what a person could not read (contrast on the grabbed pixels,
// text cut across or down, a stray mnemonic), a value field that turns under
// the wheel, a choice list whose open popup lets keys through to the page, a
// control that moves while the pointer rests on another, an
// "add" or "new" dialog that opens with no field to type in, a main page
// chosen on the rail or a pushed page that opens with no field focused, and a
// pushed page with no way back. Closed combo boxes' current text and the text item views
// paint are read too, and each dialog the page's add, new, pay, return,
// customer and settings buttons open is read as the page is. Each finding names the page, the size, the language and
// the widget; each dialog must also fit a 1024x600 screen with its buttons in
// sight, and keys typed in the open lists inside it must leave the page
// behind as it was. A crop of each finding is saved under ORVO_SCREENSHOTS (or the test's
// working folder) in page_readability/. The pages are split in groups so the
// groups run side by side; the last group takes whatever the others leave.
#pragma once

#include "app/pages/home_controller.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/startup/composition.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/navigator.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_screens.h"
#include "tests/support/english_left.h"
#include "tests/support/accessibility_check.h"
#include "tests/support/readability.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace orvo::test {

// One page to open: a main-window key, or a route with its arguments.
struct PageToRead {
    QString name;        // "key sales", "route /add_product"
    QString key;         // logical key, or empty
    QString route;       // route, or empty
    QVariantMap arguments;
    bool needsRows = false;  // opens one record: not on the empty file
    bool pushed = false;     // opened over another page: needs a way back
};

// The pages of the table that belong to `group` (keys and routes named by
// it), or, for an empty `group`, every registered page none of `others` names.
inline QList<PageToRead> pagesOf(const QStringList& group, const QStringList& others = {})
{
    // Seeded below: the records the details pages open.
    const QMap<QString, QVariantMap> arguments{
        {routes::productDetails.name(), routes::ProductDetailsArgs{QStringLiteral("p-beans")}.toMap()},
        {routes::contactDetails.name(), routes::ContactDetailsArgs{QStringLiteral("c-rania")}.toMap()},
        {routes::contactOrders.name(), routes::ContactOrdersArgs{QStringLiteral("c-rania"), QStringLiteral("Rania Khoury")}.toMap()},
        {routes::contactStatement.name(), {{QStringLiteral("contactId"), QStringLiteral("c-rania")}}},
        {routes::invoiceDetails.name(), routes::InvoiceDetailsArgs{1}.toMap()},
        {routes::taskDetails.name(), routes::TaskDetailsArgs{1}.toMap()},
        {routes::studentDetails.name(), routes::StudentDetailsArgs{1}.toMap()},
        {routes::eventAttendance.name(), routes::EventAttendanceArgs{1, {1}, {}}.toMap()},
    };
    // The program's roots, not pushed over a page.
    const QStringList roots{routes::home.name(), routes::chat.name(), routes::assistantHome.name(),
                            routes::kitchenDisplay.name(),
                            // Shown inside a page: the inventory's tabs, the settings' sync category.
                            routes::warehouseStock.name(), routes::warehouseManagement.name(),
                            routes::transferOrders.name(), routes::syncSettings.name()};
    const auto wanted = [&](const QString& name) {
        if (!group.isEmpty()) return group.contains(name);
        return !std::any_of(others.begin(), others.end(), [&](const QString& o) { return o == name; });
    };
    // A conversation needs the chat's own file and backend: its screens are
    // read by the chat's screen tests.
    const QStringList readElsewhere{routes::chat.name()};
    QList<PageToRead> pages;
    for (const QString& key : PageRegistry::logicalPageKeys())
        if (wanted(key)) pages.append({QStringLiteral("key ") + key, key, {}, {}, false, false});
    for (const QString& route : PageRegistry::routes()) {
        if (!wanted(route) || readElsewhere.contains(route)) continue;
        const QVariantMap args = arguments.value(route);
        // A page shown inside its host's panel, whose header has the way back.
        const bool hosted = args.value(QStringLiteral("embedded")).toBool();
        pages.append({QStringLiteral("route ") + route, {}, route, args, arguments.contains(route),
                      !roots.contains(route) && !hosted});
    }
    return pages;
}

// The groups the pages are read in, side by side; what none names is read
// by the last.
inline const QStringList kShopLists{
    QStringLiteral("pos"),       QStringLiteral("sales"),     QStringLiteral("purchase"),
    QStringLiteral("inventory"), QStringLiteral("product_details"), QStringLiteral("expenses"),
    QStringLiteral("recurring"), QStringLiteral("reports"),   QStringLiteral("scheduled"),
    QStringLiteral("tables")};
inline const QStringList kShopRecords{
    QStringLiteral("warehouse_stock"), QStringLiteral("warehouse_management"), QStringLiteral("transfer_orders"),
    routes::productDetails.name(),     routes::addProduct.name(),              routes::addExpense.name(),
    routes::invoiceDetails.name(),     routes::warehouseStock.name(),          routes::warehouseManagement.name(),
    routes::transferOrders.name(),     routes::kitchenDisplay.name()};
inline const QStringList kPeoplePages{
    QStringLiteral("attendance"),    QStringLiteral("students"),         QStringLiteral("hr"),
    QStringLiteral("calendar"),      QStringLiteral("contacts"),         QStringLiteral("messages"),
    routes::contactDetails.name(),   routes::addContact.name(),          routes::contactOrders.name(),
    routes::contactStatement.name(), routes::taskDetails.name(),         routes::studentDetails.name(),
    routes::studentForm.name(),      routes::studentAttendance.name(),   routes::eventAttendance.name(),
    routes::createEvent.name(),      routes::chat.name()};

class PageReadability : public ComposedScreens {
protected:
    PageReadability() : ComposedScreens(QStringLiteral("reader@example.com")) {}

    // A file of the same program with nothing written in it yet.
    void useEmptyFile()
    {
        AppDatabase::reinitializeForUser(QStringLiteral("newcomer@example.com"));
        rows_ = false;
    }

    // Every page of `pages` on the file of rows and on an empty one. A
    // finding the test lists as left for its page's own work (`leftForTheirPages_`)
    // is printed, not failed; one the list no longer meets is printed too.
    void expectEachReads(const QList<PageToRead>& pages)
    {
        ASSERT_FALSE(pages.isEmpty());
        QStringList findings = readEach(pages);
        useEmptyFile();
        findings << readEach(pages);
        QSet<QString> met;
        const auto left = [&](const QString& finding) {
            for (const KnownFinding& known : leftForTheirPages_)
                if (finding.contains(known.finding)) {
                    met.insert(known.finding);
                    std::printf("left for its page: %s (%s)\n", qPrintable(finding), known.why);
                    return true;
                }
            return false;
        };
        findings.removeIf(left);
        for (const KnownFinding& known : leftForTheirPages_)
            if (!met.contains(known.finding)) std::printf("no longer found: %s\n", qPrintable(known.finding));
        EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n"
                                        << findings.join(QLatin1Char('\n')).toStdString();
    }

    // A finding of the keyboard and assistive-tools check on a page whose own
    // work it is, with why it stays for now.
    struct KnownFinding {
        QString finding;
        const char* why;
    };
    QList<KnownFinding> leftForTheirPages_;

    void seed() override
    {
        if (!rows_) return;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
        auto& db = AppDatabase::getInstance().connection();
        db.exec("INSERT INTO warehouses (id, name, code, is_active, is_default) VALUES ('w-main', 'Main Store', 'MAIN', 1, 0);"
                "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) VALUES"
                " ('p-beans', '100200300', 'Coffee Beans', 12.5, 7, 40, 40),"
                " ('p-jar', '100200301', 'Glass Jar of Honey & Thyme', 9, 4, 3, 3);"
                "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity)"
                " VALUES ('ws-1', 'w-main', 'p-beans', 40, 40);"
                "INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at) VALUES"
                " ('c-beans', 'Beans & Co Supply', '+96170123456', 0, 1, 1),"
                " ('c-rania', 'Rania Khoury', '+96170111222', 1, 0, 1);"
                "INSERT INTO student_groups (name) VALUES ('Sunflowers');"
                "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone,"
                " emergency_contact_name, emergency_contact_phone, class_group_id, status) VALUES"
                " ('Lina', 'Khoury', 1500000000, 'Rania Khoury', '+96170111222', 'Sami', '+96170333444', 1, 'active');"
                "INSERT INTO employees (id, first_name, last_name, email, updated_at) VALUES"
                " ('e1', 'Hala', 'Nasser', 'hala@example.com', 1);");
        db.execute("INSERT INTO attendance_events (name, event_type, start_time, end_time, event_date, updated_at) VALUES"
                   " ('Morning circle', 'one_time', ?, ?, ?, 1)",
                   {sql::SqlValue(today + 8 * 3600), sql::SqlValue(today + 10 * 3600), sql::SqlValue(today)});
        db.execute("INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed)"
                   " VALUES ('Order more beans', 'Two sacks', ?, 4280391411, 1, 0)",
                   {sql::SqlValue(today + 11 * 3600)});
        db.exec("INSERT INTO attendance_subjects (subject_type, student_id) VALUES ('individual', 1);"
                "INSERT INTO event_subject_links (event_id, subject_id) VALUES (1, 1);");
        for (const auto& [type, status] : {std::pair{"posOrder", "paid"}, {"salesOrder", "unpaid"}, {"purchaseOrder", "unpaid"}})
            db.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, payment_status, customer_id, updated_at)"
                       " VALUES (?, 25, 0, 25, ?, ?, ?, ?)",
                       {sql::SqlValue(now), sql::SqlValue(QString::fromLatin1(type)), sql::SqlValue(QString::fromLatin1(status)),
                        sql::SqlValue(QString::fromLatin1(type == std::string_view("purchaseOrder") ? "c-beans" : "c-rania")),
                        sql::SqlValue(now)});
    }

    // Opens each page of `pages` at both sizes in both languages and returns
    // every finding, each with where it was seen.
    QStringList readEach(const QList<PageToRead>& pages)
    {
        QStringList all;
        for (const PageToRead& page : pages) {
            if (page.needsRows && !rows_) continue;
            const QString shot = QStringLiteral("page_%1_%2").arg(slug(page.name), QLatin1String(rows_ ? "rows" : "empty"));
            const auto make = [&]() -> QWidget* {
                // A main page as the main window shows it: in its pane, chosen on the rail once shown.
                if (!page.key.isEmpty()) {
                    auto* pane = new HomePagePane(&mainWindowState(), QString::fromLatin1(HomeController::kLeftPane));
                    pane->showKey(page.key);
                    return pane;
                }
                // The walk reads routes by their registered names.
                const QByteArray path = page.route.toLatin1();
                QWidget* made = PageRegistry::create(orvo::Route{path.constData()}, page.arguments);
                if (!made || !page.pushed) return made;
                // Pushed as the program pushes a page: over another, on a
                // navigator, from the button on it that opens the page.
                auto* navigator = new Navigator;
                auto* below = new QWidget;
                auto* opener = new QPushButton(QStringLiteral("Open"), below);
                navigator->push(below);
                opener->setFocus(Qt::TabFocusReason);
                navigator->push(made);
                return navigator;
            };
            all << inEachLanguage(shot, make, {QSize(1280, 720), QSize(1024, 600)}, [&](QWidget& screen, bool arabic) {
                return inspect(screen, page, shot + (arabic ? QStringLiteral("_ar") : QStringLiteral("_en")) +
                                                 (screen.width() < 1280 ? QStringLiteral("_small") : QString()),
                               arabic && keptInArabic_ ? &*keptInArabic_ : nullptr);
            }, [&](QWidget& screen) {
                comeToRest(screen);
                if (page.key.isEmpty()) return;
                // The keys were on the rail's entry, not on what the window's activation picked.
                if (QWidget* focused = screen.focusWidget()) focused->clearFocus();
                mainWindowState().navigate(page.key, HomeController::Source::rail);
                QCoreApplication::processEvents();
            });
        }
        return all;
    }

public:
    // The hover rule alone, for the check's own test.
    static QStringList hoverMoves(QWidget& screen) { return movingUnderThePointer(screen); }

protected:

private:
    // The main window's state the panes of main pages follow: every module
    // on, so each key shows its own page.
    static HomeController& mainWindowState()
    {
        static HomeController home([] {
            HomeFeatureFlags flags = Composition::readHomeFeatureFlags();
            flags.expenses = flags.hr = true;
            return flags;
        });
        return home;
    }

    // A fade or a slide that has not ended (an endless spinner aside).
    static bool stillMoving(QWidget& screen)
    {
        const auto animations = screen.findChildren<QAbstractAnimation*>();
        return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* a) {
            return a->state() == QAbstractAnimation::Running && a->loopCount() != -1;
        });
    }

    // Grabbed and judged as it comes to rest, not with a fade caught halfway.
    static void comeToRest(QWidget& screen)
    {
        static_cast<void>(QTest::qWaitFor([&] { return !stillMoving(screen); }, 5000));
        QCoreApplication::processEvents();
    }

    static QString slug(QString name)
    {
        return name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    }

    // Where crops go: beside the screenshots when they are kept, else in the
    // test's working folder.
    static QString cropFolder()
    {
        const QByteArray kept = qgetenv("ORVO_SCREENSHOTS");
        const QString folder = (kept.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(kept)) +
                               QStringLiteral("/page_readability");
        QDir().mkpath(folder);
        return folder;
    }

    static void keepCrops(QWidget& screen, const QString& shot, const QStringList& findings, const QList<QRect>& where)
    {
        if (findings.isEmpty()) return;
        const QImage image = screen.grab().toImage();
        for (qsizetype i = 0; i < findings.size() && i < where.size(); ++i)
            image.copy(where[i].adjusted(-8, -8, 8, 8).intersected(image.rect()))
                .save(QStringLiteral("%1/%2_%3.png").arg(cropFolder(), shot).arg(i));
    }

    // With `kept`, an Arabic screen also leaves no English word but those.
    QStringList inspect(QWidget& screen, const PageToRead& page, const QString& shot, const QList<KeptText>* kept)
    {
        if (stillMoving(screen)) return {page.name + QStringLiteral(": still moving after 5 s")};
        QList<QRect> where;
        // Before anything moves the focus: a pushed page, and a main page
        // chosen on the rail, start where a person types first.
        QStringList findings;
        if (page.pushed && !startsInAField(screen)) findings << QStringLiteral("opens with no field focused");
        if (!page.key.isEmpty() && !startsInAField(screen))
            findings << QStringLiteral("opens from the rail with no field focused");
        findings << unreadableTexts(&screen, 0, true, &where);
        findings << clippedFields(&screen, &where);
        findings << unreadableComboTexts(&screen, &where);
        findings << unreadablePaintedRows(&screen, &where);
        findings << popupsLettingKeysThrough(screen, where);
        findings << movingUnderThePointer(screen);
        keepCrops(screen, shot, findings, where);
        if (kept) findings << englishLeft(&screen, *kept);
        // Read by assistive tools and walked by Tab after the pixels: the walk moves the focus.
        findings << accessibilityFindings(&screen);
        // The dialogs and the way back last: they change what is shown.
        findings << dialogsOpened(screen, shot, kept);
        if (page.pushed && !hasWayBack(screen)) findings << QStringLiteral("pushed page with no back arrow, Escape or Alt+Left");
        for (QString& finding : findings) finding.prepend(page.name + QStringLiteral(": "));
        return findings;
    }

    // An open choice list takes the keys while it is open (one that is not a
    // popup leaves them to the field behind it) and shows every entry it has room for.
    static QStringList popupsLettingKeysThrough(QWidget& screen, QList<QRect>& where)
    {
        QStringList findings;
        for (QComboBox* combo : screen.findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(&screen) || !combo->isEnabled() || combo->count() == 0) continue;
            combo->showPopup();
            QCoreApplication::processEvents();
            QWidget* popup = QApplication::activePopupWidget();
            if (combo->view()->isVisible() && !popup) {
                findings << QStringLiteral("QComboBox %1: its open list lets keys through").arg(combo->objectName());
                where << QRect(combo->mapTo(&screen, QPoint(0, 0)), combo->size());
            }
            if (const QString hiding = popupHidingEntries(combo); combo->view()->isVisible() && !hiding.isEmpty()) {
                findings << hiding;
                where << QRect(combo->mapTo(&screen, QPoint(0, 0)), combo->size());
            }
            combo->hidePopup();
            QCoreApplication::processEvents();
        }
        return findings;
    }

    // A control stays where it is while the pointer rests on it: hovering
    // one changes the place of no control of the page (a click aimed at it
    // would miss).
    static QStringList movingUnderThePointer(QWidget& screen)
    {
        QList<QPointer<QWidget>> controls;
        for (QWidget* w : screen.findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisibleTo(&screen) && w->isEnabled())
                controls << w;
        const auto places = [&] {
            QList<QRect> at;
            for (const QPointer<QWidget>& w : controls) at << (w ? QRect(w->mapTo(&screen, QPoint(0, 0)), w->size()) : QRect());
            return at;
        };
        QStringList findings;
        for (const QPointer<QWidget>& control : controls) {
            if (!control || !control->isVisible()) continue;
            // Read just before each hover: a control a late load moved is not
            // laid at the door of every hover after it.
            const QList<QRect> before = places();
            const QPointF inside(control->width() / 2.0, control->height() / 2.0);
            QEnterEvent enter(inside, control->mapTo(&screen, inside), control->mapToGlobal(inside));
            QCoreApplication::sendEvent(control, &enter);
            QHoverEvent hover(QEvent::HoverEnter, inside, control->mapToGlobal(inside), QPointF(-1, -1));
            QCoreApplication::sendEvent(control, &hover);
            QCoreApplication::processEvents();
            const QList<QRect> during = places();
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(control, &leave);
            QHoverEvent left(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), inside);
            QCoreApplication::sendEvent(control, &left);
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < controls.size(); ++i)
                if (controls[i] && during[i] != before[i] && before[i].isValid()) {
                    findings << QStringLiteral("hovering %1 '%2' moves %3 '%4'")
                                    .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName(),
                                         QString::fromLatin1(controls[i]->metaObject()->className()), controls[i]->objectName());
                    break;
                }
        }
        return findings;
    }

    // A dialog fitted as the program fits it to a 1024x600 screen (less its
    // window frame) stands within it, its buttons outside what scrolls
    // inside it.
    static QStringList beyondSmallScreen(QDialog& dialog)
    {
        const QSize room(1024 - 8, 600 - 40);
        DialogScreenFit::fit(&dialog, room);
        QCoreApplication::processEvents();
        QStringList findings;
        if (dialog.width() > room.width() || dialog.height() > room.height())
            findings << QStringLiteral("%1x%2: larger than a 1024x600 screen").arg(dialog.width()).arg(dialog.height());
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&dialog)) continue;
            bool scrolls = false;
            for (QWidget* w = button->parentWidget(); w && w != &dialog; w = w->parentWidget())
                scrolls |= qobject_cast<QAbstractScrollArea*>(w) != nullptr;
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            if (!scrolls && !dialog.rect().contains(at))
                findings << QStringLiteral("button '%1' beyond the dialog's edge").arg(button->text());
        }
        return findings;
    }

    // Digits typed into each open list inside `dialog` (its choice lists
    // and completers) stay in that list: the page behind it looks the same
    // after. A page that changes by itself meanwhile is not judged.
    static QStringList keysLeakingFromPopups(QDialog& dialog, QWidget& page)
    {
        QList<QPointer<QWidget>> fields;
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            if (combo->isVisibleTo(&dialog) && combo->isEnabled() && combo->count() > 0) fields << combo;
        for (QCompleter* completer : dialog.findChildren<QCompleter*>())
            if (completer->widget() && completer->widget()->isVisibleTo(&dialog)) fields << completer->widget();
        QStringList findings;
        for (const QPointer<QWidget>& field : fields) {
            if (!field) continue;
            const QImage before = page.grab().toImage();
            if (page.grab().toImage() != before) continue;
            auto* combo = qobject_cast<QComboBox*>(field);
            if (combo) {
                combo->showPopup();
            } else if (auto* line = qobject_cast<QLineEdit*>(field.data()); line && line->completer()) {
                line->setFocus();
                line->completer()->complete();
            }
            QCoreApplication::processEvents();
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup) continue;
            for (const char digit : {'2', '5', '0'})
                if (QApplication::activePopupWidget())
                    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, digit);
            if (combo) combo->hidePopup();
            if (QWidget* open = QApplication::activePopupWidget()) open->close();
            QCoreApplication::processEvents();
            const QImage after = page.grab().toImage();
            if (after != before && page.grab().toImage() == after)
                findings << QStringLiteral("%1 %2: keys typed in its open list reached the page behind")
                                .arg(QString::fromLatin1(field->metaObject()->className()), field->objectName());
        }
        return findings;
    }

    // A back or close button in sight (named so, or said so to assistive
    // tools), or Escape typed where the focus is takes the page off its
    // navigator (looked at last: it goes).
    static bool hasWayBack(QWidget& screen)
    {
        auto* navigator = qobject_cast<Navigator*>(&screen);
        if (!navigator) return false;
        static const QRegularExpression back(QStringLiteral("back|close|رجوع|عودة|إغلاق"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (QAbstractButton* b : screen.findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&screen) && (back.match(b->objectName()).hasMatch() || back.match(b->toolTip()).hasMatch() ||
                                            back.match(b->accessibleName()).hasMatch() || back.match(b->text()).hasMatch()))
                return true;
        const QWidget* page = navigator->currentPage();
        navigator->activateWindow();
        // A dialog the walk opened and closed hands the activation back a moment later.
        static_cast<void>(QTest::qWaitForWindowActive(navigator));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : navigator->currentPage(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        return navigator->currentPage() != page;
    }

    static bool isField(const QWidget* widget)
    {
        return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
               qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
               qobject_cast<const QPlainTextEdit*>(widget);
    }

    // Where `screen` shows a field one can change, the focus is in one.
    static bool startsInAField(QWidget& screen)
    {
        const auto fields = screen.findChildren<QWidget*>();
        const bool hasField = std::any_of(fields.begin(), fields.end(), [&](const QWidget* w) {
            return isField(w) && w->isVisibleTo(&screen) && w->isEnabled() && !isReadOnly(w) &&
                   (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        });
        QWidget* focus = screen.focusWidget();
        while (focus && !isField(focus) && focus != &screen) focus = focus->parentWidget();
        return !hasField || (focus && isField(focus));
    }

    static bool isReadOnly(const QWidget* widget)
    {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->isReadOnly();
        return false;
    }

    // The buttons a user meets most that open a dialog: add and new, pay,
    // return, the customer picker and the settings' dialogs (never a switch,
    // nor one that signs out or deletes).
    static bool opensDialog(const QAbstractButton* button)
    {
        static const QRegularExpression opens(
            QStringLiteral("^(\\+\\s*)?(add|new|create)\\b|^\\+$|^(إضافة|أضف|جديد)|^(return|refund|pay|payment|checkout|"
                           "select (a )?customer|discount)\\b|^(إرجاع|مرتجع|استرداد|دفع|الدفع|اختر العميل|خصم)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QStringList named{QStringLiteral("cartCustomerField"), QStringLiteral("cartOrderButton"),
                                       QStringLiteral("changePasswordButton"), QStringLiteral("editPrinterButton"),
                                       QStringLiteral("columnSettingsButton"), QStringLiteral("addPayment")};
        if (button->isCheckable()) return false;
        const QString text = QString(button->text()).remove(QLatin1Char('&')).trimmed();
        return named.contains(button->objectName()) || opens.match(text).hasMatch() ||
               opens.match(button->toolTip().trimmed()).hasMatch();
    }

    // Each button of the page that opens a dialog (see opensDialog): where
    // the dialog has a field, one of them has the focus as it opens, and the
    // dialog reads as a page does (its crop kept beside the page's).
    static QStringList dialogsOpened(QWidget& screen, const QString& shot, const QList<KeptText>* kept)
    {
        QStringList findings;
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : screen.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&screen) && button->isEnabled() && opensDialog(button)) buttons << button;
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (!button || !button->isVisible()) continue;
            const QString name = QStringLiteral("dialog of '%1'").arg(button->text().isEmpty() ? button->toolTip() : button->text());
            std::optional<QString> seen;
            const std::set<QWidget*> before = [] {
                const QWidgetList tops = QApplication::topLevelWidgets();
                return std::set<QWidget*>(tops.begin(), tops.end());
            }();
            QTimer poll;
            poll.setInterval(20);
            // Looked at while it is open (a modal one runs its own loop), then closed.
            const auto look = [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<QDialog*>(top);
                    if (!dialog || before.count(top) || !dialog->isVisible()) continue;
                    poll.stop();
                    bool hasField = false;
                    for (QWidget* child : dialog->findChildren<QWidget*>())
                        if (isField(child) && child->isVisibleTo(dialog) && child->isEnabled() && !isReadOnly(child))
                            hasField = true;
                    const auto fieldFocused = [dialog] {
                        QWidget* focus = dialog->focusWidget();
                        while (focus && !isField(focus) && focus != dialog) focus = focus->parentWidget();
                        return focus && isField(focus);
                    };
                    // The focus comes as the dialog's window is activated, on a busy machine a moment later.
                    const bool focused = !hasField || QTest::qWaitFor(fieldFocused, 3000);
                    QStringList read;
                    if (!focused) read << QStringLiteral("opens with no field focused");
                    comeToRest(*dialog);
                    QList<QRect> where;
                    read << unreadableTexts(dialog, 0, true, &where) << clippedFields(dialog, &where)
                         << unreadableComboTexts(dialog, &where) << unreadablePaintedRows(dialog, &where);
                    if (kept) read << englishLeft(dialog, *kept);
                    read << beyondSmallScreen(*dialog) << keysLeakingFromPopups(*dialog, screen);
                    keepCrops(*dialog, shot + QStringLiteral("_dialog%1").arg(findings.size()), read, where);
                    read << accessibilityFindings(dialog);
                    for (QString& finding : read) finding.prepend(name + QStringLiteral(": "));
                    seen = read.join(QLatin1Char('\n'));
                    dialog->reject();
                    return true;
                }
                return false;
            };
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!seen) look();
            });
            poll.start();
            button->click();
            // A dialog shown without its own loop is met here.
            static_cast<void>(QTest::qWaitFor([&] { return seen.has_value(); }, 300));
            poll.stop();
            settleCompositionLoads();
            if (seen && !seen->isEmpty()) findings << seen->split(QLatin1Char('\n'));
        }
        return findings;
    }

    bool rows_ = true;

protected:
    // Set by a group whose Arabic screens must leave no English but these.
    std::optional<QList<KeptText>> keptInArabic_;
};

}  // namespace orvo::test
