// The additional classifier file with the privilege-basis rules.
#include "fuzzsupport.h"

#include "app/error.h"
#include "model/basisrules.h"

// Stores the input under the additional classifier's file name. Only a SomratError counts as a
// refusal; any other exception leaves the function.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QString path = FuzzSupport::writeInput(data, size, QStringLiteral("perech-vbzt-additional.xml"));
    try {
        (void)readBasisRules(path);
    } catch (const SomratError &) {
    }
    return 0;
}
