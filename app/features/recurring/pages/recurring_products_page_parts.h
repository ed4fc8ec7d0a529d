// What the pieces of the Services page share.
#pragma once

#include "app/features/recurring/widgets/in_language.h"
