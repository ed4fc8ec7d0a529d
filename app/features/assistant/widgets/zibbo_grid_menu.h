// The home page's app menu: every page of the business application in
// categories, the entries of switched-off modules left out, in English or
// Arabic. A card at most 400 px high that scrolls inside; choosing an entry
// reports its page key. Built once per opening, so it reads the switches
// each time it opens. UI thread.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractButton;

namespace orvo {

struct ZibboMenuPage {
    QString id;
    QString icon;
    QString label;
};

struct ZibboMenuCategory {
    QString label;
    QString icon;
    std::vector<ZibboMenuPage> pages;
};

class ZibboGridMenu : public QFrame {
    Q_OBJECT
public:
    // Whether a module is on; none counts every module off.
    using SwitchProbe = std::function<bool(const QString& featureId)>;

    [[nodiscard]] static std::vector<ZibboMenuCategory> categories(bool english, const SwitchProbe& isEnabled);

    ZibboGridMenu(bool english, SwitchProbe isEnabled, QWidget* parent = nullptr);

    // The category labels as drawn (capitals where the script has them).
    [[nodiscard]] QStringList headerTexts() const { return headers_; }
    [[nodiscard]] QStringList entryKeys() const { return keys_; }
    [[nodiscard]] QAbstractButton* entry(const QString& key) const;

signals:
    void selected(const QString& pageKey);

private:
    QStringList headers_;
    QStringList keys_;
};

}  // namespace orvo
