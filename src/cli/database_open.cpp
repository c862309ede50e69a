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

// The connections must close while the application object and the SQL drivers still exist.
void closeModule()
{
    module().reset();
}
} // namespace

bool cliOpenDatabase()
{
    if (module())
        return true;
    try {
        module() = std::make_unique<TListDBModule>();
        qAddPostRoutine(closeModule);
        return true;
    } catch (const SomratError &e) {
        cerr() << e.message() << Qt::endl;
        return false;
    }
}
