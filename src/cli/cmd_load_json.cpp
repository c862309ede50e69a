#include "app/boundedfile.h"
#include "app/error.h"
#include "command.h"
#include "db/listcopy.h"
#include "db/liststore.h"
#include "formats/listjson/listjson.h"
#include "model/regnum.h"

#include <QFile>

namespace {
// Said before the key when the file's list was in the database already: the key is then that of the
// stored list, completed with the subdivisions it lacked.
QString storedListNote(const TTheList &org, int added)
{
    const QString note =
        existingListWarning(org.year, org.period) + QStringLiteral(" в базе данных (организация ") + org.num + QStringLiteral(")");
    if (added == 0)
        return note + QStringLiteral(": из файла ничего не добавлено");
    return note + QStringLiteral(": добавлены подразделения, которых в нем не было: ") + QString::number(added);
}

int runLoadJson(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("load-json"));
    const QString path = args.first();
    QFile file;
    QString error;
    if (!BoundedFile::open(file, path, BoundedFile::kListFileLimit, error)) {
        cerr() << error << Qt::endl;
        return CliFailure;
    }
    // The whole file is read and checked once before anything is written; the subdivisions are
    // then read again one at a time and stored, so a big list is never held whole.
    std::unique_ptr<ListJson::FileReader> reader;
    try {
        reader = std::make_unique<ListJson::FileReader>(&file);
    } catch (const SomratError &e) {
        cerr() << "Ошибка в файле " << path << ": " << e.message() << Qt::endl;
        return CliDataErrors;
    }
    TTheList &org = reader->header();
    // Stored in the one form the look-ups compare, so that the list is found again however its
    // number was written; a number that is no registration number is refused.
    const QString given = org.num;
    org.num = normalizedRegNum(given);
    if (!isRegNumForm(org.num)) {
        cerr() << "Ошибка в файле " << path << ": поле «num» «" << given << "»: " << regNumFormMessage() << Qt::endl;
        return CliDataErrors;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    QString stored;
    try {
        SilentProgress progress;
        ListWriter writer(org, QStringLiteral("Загрузка перечня из файла ") + path, progress, reader->itemCount());
        reader->forEachSubdivision([&](TSubdivision &s) { writer.add(s); });
        writer.commit();
        if (writer.listWasStored())
            stored = storedListNote(org, writer.subdivisionsAdded());
    } catch (const SomratError &e) {
        cerr() << "Перечень не сохранен: " << e.message() << Qt::endl;
        return CliFailure;
    }
    // The key stays the last line: scripts take it from there.
    if (!stored.isEmpty())
        cout() << stored << Qt::endl;
    cout() << org.list_id << Qt::endl;
    return CliOk;
}

CliRegistrar reg{{QStringLiteral("load-json"), QStringLiteral("ФАЙЛ"),
                  QStringLiteral("Сохранить в базе данных перечень из файла JSON (в том виде, что выводит dump); "
                                 "выводит ключ перечня"),
                  runLoadJson}};
} // namespace
