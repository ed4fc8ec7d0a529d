// The dialogs of note attachments: one attachment's details (picture, name,
// size, type) with Close, Download and Open; the all-attachments grid with
// the tabs All, Images and Documents; and a tile's preview. Opening writes a
// private copy (AttachmentFiles) and hands it to the desktop; saving writes
// where the user chose. UI thread; dialogs are modal and delete themselves.
#pragma once

#include "app/features/shared_contacts/widgets/contact_prompts.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace orvo {

struct AttachmentInfo {
    QString name;
    QByteArray contents;
    QString type;
    // The text of the note that holds it, as an excerpt; empty outside the grid.
    QString noteExcerpt;
};

class AttachmentDialogs {
public:
    // The dialogs return themselves so tests can look at and close them.
    static QDialog* showDetails(QWidget* page, std::shared_ptr<ContactPrompts> prompts, const AttachmentInfo& info);
    static QDialog* showAll(QWidget* page, std::shared_ptr<ContactPrompts> prompts, std::vector<AttachmentInfo> all);

    static void openAttachment(QWidget* page, ContactPrompts& prompts, const QByteArray& contents, const QString& name,
                               const QString& tempRoot = {});
    static void downloadAttachment(QWidget* page, std::shared_ptr<ContactPrompts> prompts, const QByteArray& contents,
                                   const QString& name);
};

}  // namespace orvo
