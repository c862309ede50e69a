/*
 * Hands out the shared standard rule set by forwarding to Rules::standard().
 */
#include "pension/standardrules.h"

#include "pension/pensionrules.h"

namespace Pension {

const Rules &standardRules()
{
    return Rules::standard();
}

} // namespace Pension
