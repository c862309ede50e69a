/*
 * Reads one person's earlier service periods from the fund's files and stores them.
 * readPersonFiles chooses, file by file, between the СЗВ-К reader and the individual-information
 * readers, keeps only periods of the given number and collects a message for each refused file.
 * importPersonFiles stores the periods only when no file was refused.
 */
#include "pension/personimport.h"

#include "app/datetext.h"
#include "app/error.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/szvkreader.h"
#include "model/foundrow.h"
#include "model/snils.h"
#include "pension/personledger.h"

#include <QDir>

namespace Pension {

namespace {

using PersonStore::EarlierPeriod;

QString undatedPeriod(const QString &file)
{
    return QStringLiteral("Файл %1: у периода работы не указана или указана неверно дата начала или окончания")
        .arg(QDir::toNativeSeparators(file));
}

// The one place that knows the rows the individual-information readers give: the number, the dates,
// the two codes, the territorial condition and the rate. false: a period of the number has no dates.
bool periodsOfRows(const QList<TEmplData> &rows, const QString &snils, const QString &source, QList<EarlierPeriod> &out)
{
    // Rows of other numbers are skipped; the number is compared in canonical form.
    for (const TEmplData &row : rows) {
        if (CanonicalSnils(row.InsNum.trimmed()) != snils)
            continue;
        EarlierPeriod p;
        const auto from = DateText::parse(row.Start);
        const auto to = DateText::parse(row.Finish);
        // A row of the number without valid dates refuses the file. Periods of earlier rows stay
        // in out, but the message that follows keeps them from being stored.
        if (!from || !to)
            return false;
        p.from = *from;
        p.to = *to;
        p.territory = row.TerrCond.trimmed();
        p.source = source;
        p.code = row.Code.trimmed();
        // One row can yield two periods with the same dates, territory and source, one for Code
        // and one for AddCode. An empty code adds nothing, and an unreadable rate counts as 0.
        if (!p.code.isEmpty())
            out << p;
        // The rate is that of the long-service code.
        p.code = row.AddCode.trimmed();
        p.rate = NumberText::parse(row.Rate).value_or(0);
        if (!p.code.isEmpty())
            out << p;
    }
    return true;
}

void readSzvk(const QString &snils, const QString &file, PersonFiles &r)
{
    for (const SzvkPeriod &s : readSzvkPeriods(file, snils)) {
        if (!s.from.isValid() || !s.to.isValid()) {
            r.messages << undatedPeriod(file);
            // Stops at the first undated period; the message makes the result fail, so
            // importPersonFiles stores nothing.
            return;
        }
        EarlierPeriod p;
        p.from = s.from;
        p.to = s.to;
        p.code = s.code;
        p.territory = s.territory;
        p.rate = s.rate;
        p.source = fileSourceText(file);
        r.periods << p;
    }
}

void readIndividual(const QString &snils, const QString &file, PersonFiles &r)
{
    const IsReadResult read = readIsFiles({file});
    // Skipped files are recorded even when the read fails.
    r.skipped << read.skipped;
    if (!read.ok) {
        r.messages << read.messages;
        return;
    }
    if (!periodsOfRows(read.rows, snils, fileSourceText(file), r.periods))
        r.messages << undatedPeriod(file);
}

} // namespace

PersonFiles readPersonFiles(const QString &snils, const QStringList &files)
{
    const QString num = CanonicalSnils(snils.trimmed());
    PersonFiles r;
    for (const QString &file : files) {
        try {
            if (isSzvkFile(file))
                readSzvk(num, file, r);
            else
                readIndividual(num, file, r);
        } catch (const SomratError &e) {
            r.messages << e.message();
        }
    }
    return r;
}

int importPersonFiles(const QString &snils, const QStringList &files, PersonFiles &result)
{
    result = readPersonFiles(snils, files);
    // Messages from any one file stop the whole import.
    if (!result.ok())
        return -1;
    return PersonStore::addPeriods(snils, result.periods);
}

} // namespace Pension
