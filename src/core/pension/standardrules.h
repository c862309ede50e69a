#pragma once

#include "pension/pensionright.h"

namespace Pension {

// The rules of the program folder's data file, read once and kept. Throws SomratError naming the
// file when it cannot be read.
const Rules &standardRules();

} // namespace Pension
