#pragma once

#include "core/base/bilingualtext.h"

namespace marqen::app {

// The screens' word tables are the same rows as every other words table.
using base::BilingualText;
using base::bilingualText;
using base::bilingualTexts;
using base::findBilingualText;

} // namespace marqen::app
