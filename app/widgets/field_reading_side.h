// A line edit places an empty or Latin text by what it holds, not by the page:
// on an Arabic page its caret stood at the left edge while its hint read from
// the right. Every line edit left at Qt's leading alignment starts at the
// right edge on a right-to-left page, and at the leading edge again when the
// page turns left-to-right. A field that names its side (a figure aligned to
// the right, a centred code, an absolute side) keeps it, and spin boxes keep
// their figures' own layout. Installed once on the application; UI thread.
#pragma once

#include <QObject>

class QApplication;
class QLineEdit;

namespace orvo {

class FieldReadingSide : public QObject {
public:
    // Installs the filter on `app` once and places the fields already built.
    static void install(QApplication& app);
    // Places `field` by its own layout direction.
    static void place(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
