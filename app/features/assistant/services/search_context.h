// What one query's answers are computed from: the worker's own connection
// (inside one read transaction), the clock's reading and the switches and
// money settings read on the UI thread when the query was typed.
#pragma once

#include "app/models/money_settings.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace orvo {

class AppDatabase;

struct SearchContext {
    AppDatabase* db = nullptr;
    QDateTime now;  // local time
    MoneySettings money;
    bool nurseryEnabled = false;
    bool expensesEnabled = false;
    // The answers' words in Arabic (the program's language when the query was typed).
    bool arabic = false;
    // Where "this week" begins: the reports' rule for the program's language (ReportWeek).
    Qt::DayOfWeek firstDayOfWeek = Qt::Sunday;
    // Opens another read connection to the same file, so independent reads
    // run beside the query's own on the worker pool; empty: all run on `db`.
    std::function<std::shared_ptr<AppDatabase>()> openReader;
};

}  // namespace orvo
