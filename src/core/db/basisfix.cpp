/*
 * Replaces each privilege-basis code of a list with the code of its group that is in force in a
 * given year. Position codes and work-period codes are replaced alike, all in one write
 * transaction. The subdivisions are read first; for each one, its position and period codes are
 * gathered into a single run of rows, compared with groups.getActual and changed through one
 * prepared update. Protocol lines go to the sink as each row is handled, so a database error still
 * leaves the lines written before it, followed by one closing error line.
 */
#include "db/basisfix.h"

#include "app/error.h"
#include "db/database.h"
#include "db/rowversion.h"

#include <QList>
#include <QStringList>

namespace {

// One stored basis code: its PrivilegeBasis key, the code text, and the text that names its holder
// in the protocol.
struct CodeRow {
    int id;
    QString code;
    QString owner; // profession, or the employee's names
};

// A NULL column reads as a null QString.
QString textAt(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

// Runs sql for one subdivision key. Columns 0 and 1 are the basis key and the code, and column 2
// is the owner; with names set, columns 3 and 4 are joined after column 2.
QList<CodeRow> codeRows(const QString &sql, int subdivId, bool names)
{
    QList<CodeRow> rows;
    QSqlQuery q = dbExec(sql, {subdivId});
    while (dbNext(q)) {
        QString owner = textAt(q, 2);
        if (names) // a missing patronymic leaves no trailing blank
            owner = QStringList{owner, textAt(q, 3), textAt(q, 4)}.join(QLatin1Char(' ')).simplified();
        rows.append({q.value(0).toInt(), textAt(q, 1), owner});
    }
    return rows;
}

} // namespace

BasisFixResult fixBasisCodes(int listId, int year, const TSameLgotGroup &groups, const ProtocolSink &sink)
{
    BasisFixResult result;
    try {
        DbWriteTransaction tr;
        struct Subdiv {
            int id;
            QString num, name, section;
        };
        // Read in full before any update runs, so the reading query is finished before writing
        // starts.
        QList<Subdiv> subdivs;
        {
            // Ordered by name, with the key breaking ties, so subdivisions of the same name appear
            // in a fixed order.
            QSqlQuery q = dbExec(QStringLiteral("select subdiv_id, num, name, sectionName from Subdivision "
                                                "where list_id=? order by name, subdiv_id"),
                                 {listId});
            while (dbNext(q))
                subdivs.append({q.value(0).toInt(), textAt(q, 1), textAt(q, 2), textAt(q, 3)});
        }
        // Prepared once and reused for every replaced code of every subdivision.
        QSqlQuery update = dbPrepare(QStringLiteral("update PrivilegeBasis set name=? where privBasis_id=?"));
        const QString yearText = QString::number(year);
        for (const Subdiv &s : subdivs) {
            QString heading = QStringLiteral("Обработка подразделения (") + s.num + QStringLiteral(") ") + s.name;
            if (!s.section.isEmpty())
                heading += QStringLiteral(", ") + s.section;
            sink(heading);
            int replacedHere = 0;
            // The position codes come first and the employees' period codes after them, so the
            // protocol lists them in that order within each subdivision.
            const QList<CodeRow> rows =
                codeRows(QStringLiteral("select pb.privBasis_id, pb.name, lp.profession from PrivilegeBasis pb "
                                        "inner join ListPos lp on pb.position_id=lp.position_id "
                                        "where lp.subdiv_id=? order by lp.position_id, pb.privBasis_id"),
                         s.id, false) +
                codeRows(QStringLiteral("select pb.privBasis_id, pb.name, e.fam, e.nam, e.ot from PrivilegeBasis pb "
                                        "inner join WorkPeriod wp on pb.period_id=wp.period_id "
                                        "inner join Employee e on e.empl_id=wp.empl_id "
                                        "where e.subdiv_id=? order by e.empl_id, wp.period_id, pb.privBasis_id"),
                         s.id, true);
            for (const CodeRow &r : rows) {
                const QString actual = groups.getActual(r.code, year);
                // A code already in force gets no protocol line and does not count as replaced.
                if (actual == r.code)
                    continue;
                if (actual.isEmpty()) {
                    ++result.kept;
                    sink(QStringLiteral("- [Предупреждение] ") + r.owner + QStringLiteral(", код ") + r.code +
                         QStringLiteral(" не заменен: ни один код этой группы не действует в ") + yearText +
                         QStringLiteral(" году"));
                    continue;
                }
                dbRun(update, {actual, r.id});
                ++result.replaced;
                ++replacedHere;
                sink(QStringLiteral("   ") + r.owner + QStringLiteral(", код ") + r.code +
                     QStringLiteral(" заменен на ") + actual);
            }
            if (replacedHere == 0)
                sink(QStringLiteral("  Нет необходимости обновления кодов оснований льгот"));
            else
                RowVersion::touchSubdivision(s.id); // an open editor must not write the old codes back
        }
        tr.commit();
    } catch (const SomratError &e) {
        // Nothing was committed, so the count of replacements is reset, while kept still counts
        // the warnings already written.
        result.ok = false;
        result.replaced = 0;
        sink(QStringLiteral("- Обновление прервано: ") + e.message() +
             QStringLiteral(". Коды оснований льгот в базе данных не изменены"));
    }
    return result;
}
