// The end the recruiting list pages share: each record is an entry holding
// one recruiting record; the filter keeps the records whose status text is
// the filter value, a tap opens the record's dialog and the card's "Actions"
// menu offers its status moves. UI thread.
#pragma once

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_page.h"

#include <type_traits>
#include <utility>

namespace orvo {

// The page of `family`, whose entries hold their record at `record`: filtered
// on the record's `status` text, drawn by `card(entry)`, opened in `Dialog`,
// moved by `moves(context, record)`; named `objectName`.
template <class Dialog, class Entry, class Record, class Card, class Moves>
HrRecordPage* makeRecruitingPage(HrRecordFamily family, const HrServiceContext& context, Record Entry::*record,
                                 std::type_identity_t<QString Record::*> status, Card card, Moves moves,
                                 const QString& objectName)
{
    family.matchesFilter = [record, status](const QVariant& row, const QString& filter) {
        return (row.value<Entry>().*record).*status == filter;
    };
    family.card = [card](const QVariant& row) { return card(row.value<Entry>()); };
    openRecordsIn<Dialog>(family, context, [record](const QVariant& row) { return row.value<Entry>().*record; });
    HrRecordPage* page = HrRecordPage::create(std::move(family), objectName);
    HrCardMoves::attach(page, [context, record, moves](const QVariant& row) {
        return moves(context, row.value<Entry>().*record);
    });
    return page;
}

}  // namespace orvo
