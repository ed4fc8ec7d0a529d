// "Link Contact" on a student's parent tab: the parent's contact picked among
// `contacts` over the page's file, through the till's customer picker that the
// root binds. `chosen` gets the contact picked; nothing happens when the
// picker is dismissed or "No Customer" is taken. UI thread.
#pragma once

#include "app/models/contact.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

using ParentContactPickSignature = void(QWidget* parent, AppDatabase& db, std::vector<Contact> contacts,
                                        std::optional<Contact> selected, std::function<void(const Contact&)> chosen);
using ParentContactPick = std::function<ParentContactPickSignature>;

}  // namespace orvo
