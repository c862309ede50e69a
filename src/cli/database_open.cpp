#include "app/error.h"
#include "command.h"
#include "db/database.h"

#include <QCoreApplication>

#include <memory>

namespace {
// One module for the whole run.
std::unique_ptr<TListDBModule> &module()
{
    static std::unique_ptr<TListDBModule> m;
    return m;
}

CliAccess &access()
{
    static CliAccess a = CliAccess::Writes;
    return a;
}

// The connections must close while the application object and the SQL drivers still exist.
void closeModule()
{
    module().reset();
}
} // namespace

void cliSetAccess(CliAccess a)
{
    access() = a;
}

bool cliOpenDatabase()
{
    if (module())
        return true;
    try {
        module() = std::make_unique<TListDBModule>(access() == CliAccess::ReadOnly ? DbStartup::ReadOnly
                                                                                      : DbStartup::Full);
        qAddPostRoutine(closeModule);
        if (!module()->notice().isEmpty())
            cerr() << "Внимание: " << module()->notice() << Qt::endl;
        return true;
    } catch (const SomratError &e) {
        cerr() << asSentence(e.message()) << Qt::endl;
        return false;
    }
}
