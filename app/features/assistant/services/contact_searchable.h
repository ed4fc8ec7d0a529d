// Finds live contacts by name, phone (blanks, hyphens and parentheses
// ignored), e-mail and address. Stateless; runs on the query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class ContactSearchable : public KindSearchable {
public:
    ContactSearchable();
};

}  // namespace orvo
