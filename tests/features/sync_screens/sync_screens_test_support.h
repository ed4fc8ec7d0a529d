// What the sync screen tests share: the snack bar's message, a directory
// that knows a fixed set of user names, and theme switching for the grabs.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace orvo {

// Readable failures: the answer's map form.
inline void PrintTo(const ContactConflictResolutionResult& r, std::ostream* os)
{
    const QVariantMap map = r.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        *os << it.key().toStdString() << '=' << it.value().toString().toStdString() << ' ';
}
inline void PrintTo(const ProductConflictResolutionResult& r, std::ostream* os)
{
    const QVariantMap map = r.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        *os << it.key().toStdString() << '=' << it.value().toString().toStdString() << ' ';
}

}  // namespace orvo

namespace orvo::test {

// The message of the card on screen, or "".
inline QString snackMessage()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

// Answers at once from a fixed list of names.
class NamedDirectory : public UserDirectory {
public:
    explicit NamedDirectory(QStringList known) : names(std::move(known)) {}
    void usernameExists(const QString& name, std::function<void(bool)> answer) override { answer(names.contains(name)); }
    void searchUsersByName(const QString& text, int, std::function<void(QList<UserProfile>)> answer) override
    {
        QList<UserProfile> found;
        for (const QString& n : names)
            if (n.contains(text, Qt::CaseInsensitive)) found.append(UserProfile{n, n, n, {}, {}, {}});
        answer(found);
    }
    void findUser(const QString& name, std::function<void(std::optional<UserProfile>)> answer) override
    {
        answer(names.contains(name) ? std::optional<UserProfile>(UserProfile{name, name, name, {}, {}, {}}) : std::nullopt);
    }
    QStringList names;
};

// As the program switches language: the service, the active texts and the
// layout direction together.
inline void useLanguage(const char* code)
{
    const QString language = QString::fromLatin1(code);
    LocaleService::instance().setLocale(language, false);
    AppLocalizations::setActiveLocale(language);
    QApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
}

// Where a label's text is drawn, read off the window's own picture: the
// first and last pixel columns that differ from the label's background.
struct InkSpan {
    int first = -1, last = -1, width = 0;
};
inline InkSpan inkSpan(const QLabel* label)
{
    QWidget* window = label->window();
    const QImage picture = window->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRect box(label->mapTo(window, QPoint(0, 0)) * ratio, label->size() * ratio);
    const QImage area = picture.copy(box);
    const QRgb ground = area.pixel(0, 0);
    const auto far = [ground](QRgb c) {
        return std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) + std::abs(qBlue(c) - qBlue(ground)) > 60;
    };
    InkSpan span;
    span.width = int(label->width());
    for (int x = 0; x < area.width(); ++x)
        for (int y = 0; y < area.height(); ++y)
            if (far(area.pixel(x, y))) {
                if (span.first < 0) span.first = int(x / ratio);
                span.last = int(x / ratio);
                break;
            }
    return span;
}

// Each text's label on `dialog` drawn from the reading side: its ink ends at
// the right edge on a right-to-left page, starts at the left edge otherwise.
inline void expectTextsOnReadingSide(const QWidget& dialog, std::initializer_list<QString> texts, bool rtl)
{
    for (const QString& text : texts) {
        const QLabel* label = nullptr;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == text) label = l;
        ASSERT_NE(label, nullptr) << text.toStdString();
        const InkSpan ink = inkSpan(label);
        ASSERT_GE(ink.first, 0) << text.toStdString();
        if (rtl) {
            EXPECT_GE(ink.last, ink.width - 6) << text.toStdString() << " ends at " << ink.last << " of " << ink.width;
            EXPECT_GT(ink.first, ink.width / 4) << text.toStdString();
        } else {
            EXPECT_LE(ink.first, 4) << text.toStdString() << " starts at " << ink.first;
        }
    }
}

struct ThemeCase {
    const char* suffix;
    ThemeData (*theme)();
};

inline const ThemeCase kGrabThemes[] = {{"light", &AppTheme::lightTheme}, {"dark", &AppTheme::darkTheme}};

}  // namespace orvo::test
