/*
 * Describes the tables of the lists database once, as Table and Column values built by makeTables
 * and kept by tables(), and turns that description into SQL. createTableSql writes a table's
 * CREATE statement for a SQLite file or, with types rewritten by serverType, for a PostgreSQL
 * server. indexStatements adds the named indexes, and createStatements gives both, tables first,
 * for an empty file. table() and column() let other code look names up in the same description, so
 * statements built from it agree with the created tables.
 */
#include "db/schema.h"

#include "db/sqlfunctions.h"

#include <QRegularExpression>

namespace Schema {

namespace {
// Every text column carries the Russian collation by name; serverType leaves the COLLATE clause
// unchanged, so the same name appears in the server's statements.
const QString kText = QStringLiteral("TEXT COLLATE ") + QLatin1String(kRussianCollation);

// The size lives only in the declared text: varchar(50) gives "VARCHAR(50) COLLATE " followed by
// the collation name, and on a server serverType turns it into plain TEXT.
QString varchar(int size)
{
    return QStringLiteral("VARCHAR(%1) COLLATE ").arg(size) + QLatin1String(kRussianCollation);
}

const QString kInteger = QStringLiteral("INTEGER");
const QString kNumber = QStringLiteral("REAL");
// The row version of a list or a subdivision (rowversion.h); rows of older files start at 0.
const QString kRowVersion = QStringLiteral("INTEGER NOT NULL DEFAULT 0");

// The eight columns named here, each VARCHAR(50), are appended in this order to both List and
// Subdivision.
std::vector<Column> periodPairs()
{
    std::vector<Column> r;
    for (const char *n : {"nav1Beg", "nav1End", "nav2Beg", "nav2End", "ot1Beg", "ot1End", "ot2Beg", "ot2End"})
        r.push_back({QLatin1String(n), varchar(50)});
    return r;
}

// What the employer knows of a person beyond the lists, kept by insurance number and never inside a
// list: deleting, exporting or rolling over a list leaves it. The card holds what the user typed
// (sex, insurance service as of a date, the two-children mark); the earlier periods are those before
// the lists began, typed or read from the fund's files.
void addPersonTables(std::vector<Table> &t)
{
    // The number is digits and separators in one form: it needs no Russian collation, and an index on
    // it must be one that the engine's own integrity check (which knows no collation of ours) can read.
    const QString number = QStringLiteral("TEXT");
    t.push_back({QStringLiteral("Person"),
                 QStringLiteral("person_id"),
                 {{QStringLiteral("snils"), number},
                  {QStringLiteral("sex"), varchar(1)},
                  {QStringLiteral("sexTyped"), kInteger + QStringLiteral(" DEFAULT 0")},
                  {QStringLiteral("insYears"), kInteger},
                  {QStringLiteral("insMonths"), kInteger},
                  {QStringLiteral("insDays"), kInteger},
                  {QStringLiteral("insAsOf"), kText},
                  {QStringLiteral("twoChildren"), kInteger + QStringLiteral(" DEFAULT 0")}}});
    t.push_back({QStringLiteral("PersonPeriod"),
                 QStringLiteral("personPeriod_id"),
                 {{QStringLiteral("snils"), number},
                  {QStringLiteral("begDate"), kText},
                  {QStringLiteral("endDate"), kText},
                  {QStringLiteral("code"), kText},
                  {QStringLiteral("terr_cond"), varchar(255)},
                  {QStringLiteral("rate"), kNumber},
                  {QStringLiteral("note"), kText},
                  {QStringLiteral("source"), kText}}});
}

// Builds the tables in the order tables() returns them, which is the order createStatements
// creates them and ServerCopy copies them. CREATE TABLE IF NOT EXISTS leaves a table already in a
// file untouched, so a column added here reaches older files only through the upgrade steps that
// Schema::kVersion counts.
std::vector<Table> makeTables()
{
    std::vector<Table> t;

    // The column order set here is the order of CREATE TABLE and of the copy's SELECT and INSERT;
    // version is pushed last.
    Table list{QStringLiteral("List"), QStringLiteral("list_id"), {}};
    list.columns = {{QStringLiteral("crDate"), kText},       {QStringLiteral("type"), kText},
                    {QStringLiteral("accPK"), kInteger},     {QStringLiteral("checkStatus"), kText},
                    {QStringLiteral("regNum"), kText},       {QStringLiteral("name"), kText},
                    {QStringLiteral("address"), kText},      {QStringLiteral("lstYear"), kInteger},
                    {QStringLiteral("lstPeriod"), kInteger}, {QStringLiteral("isProgrTotal"), kInteger},
                    {QStringLiteral("orgType"), kText},      {QStringLiteral("discription"), kText}};
    for (auto &c : periodPairs())
        list.columns.push_back(c);
    list.columns.push_back({QStringLiteral("attDate"), kText});
    list.columns.push_back({QStringLiteral("director_id"), kInteger});
    list.columns.push_back({QStringLiteral("boss_OK_id"), kInteger});
    list.columns.push_back({QStringLiteral("boss_PK_id"), kInteger});
    list.columns.push_back({QStringLiteral("version"), kRowVersion});
    t.push_back(list);

    t.push_back({QStringLiteral("Org_ActType"),
                 QStringLiteral("orgact_id"),
                 {{QStringLiteral("list_id"), kInteger}, {QStringLiteral("name"), kText}}});

    t.push_back({QStringLiteral("Official"),
                 QStringLiteral("off_id"),
                 {{QStringLiteral("fio"), kText}, {QStringLiteral("post"), kText}, {QStringLiteral("phone"), kText}}});

    // Subdivision rows point to their list by list_id; its period columns and row version follow
    // the same pattern as List.
    Table sub{QStringLiteral("Subdivision"), QStringLiteral("subdiv_id"), {}};
    sub.columns = {{QStringLiteral("list_id"), kInteger},
                   {QStringLiteral("num"), kText},
                   {QStringLiteral("name"), kText},
                   {QStringLiteral("discription"), kText},
                   {QStringLiteral("attDate"), kText},
                   {QStringLiteral("specDate"), kText},
                   {QStringLiteral("manufactureName"), kText},
                   {QStringLiteral("manufactureDiscr"), kText},
                   {QStringLiteral("sectionName"), kText},
                   {QStringLiteral("sectionDiscr"), kText},
                   {QStringLiteral("address"), kText},
                   {QStringLiteral("byNameList_type"), varchar(20)}};
    for (auto &c : periodPairs())
        sub.columns.push_back(c);
    sub.columns.push_back({QStringLiteral("version"), kRowVersion});
    t.push_back(sub);

    t.push_back({QStringLiteral("Subdiv_ActType"),
                 QStringLiteral("subdivAct_id"),
                 {{QStringLiteral("subdiv_id"), kInteger}, {QStringLiteral("name"), kText}}});

    t.push_back({QStringLiteral("ListPos"),
                 QStringLiteral("position_id"),
                 {{QStringLiteral("subdiv_id"), kInteger},
                  {QStringLiteral("profession"), kText},
                  {QStringLiteral("discription"), kText},
                  {QStringLiteral("okpdtr"), kText},
                  {QStringLiteral("staff"), kNumber},
                  {QStringLiteral("fact"), kNumber},
                  {QStringLiteral("list1_2"), kText},
                  {QStringLiteral("dopTariff"), varchar(50)},
                  {QStringLiteral("utClass"), varchar(50)},
                  {QStringLiteral("docs"), kText},
                  {QStringLiteral("begDate"), kText},
                  {QStringLiteral("endDate"), kText},
                  {QStringLiteral("changeType"), kText},
                  {QStringLiteral("checkStatus"), kText},
                  {QStringLiteral("attDate"), kText},
                  {QStringLiteral("specDate"), kText},
                  {QStringLiteral("terr_cond"), varchar(255)}}});

    // A basis row has both a position_id and a period_id column, so the one table holds the basis
    // codes of positions and of work periods; each of the two columns is indexed.
    t.push_back({QStringLiteral("PrivilegeBasis"),
                 QStringLiteral("privBasis_id"),
                 {{QStringLiteral("position_id"), kInteger},
                  {QStringLiteral("period_id"), kInteger},
                  {QStringLiteral("name"), kText}}});

    t.push_back({QStringLiteral("Employee"),
                 QStringLiteral("empl_id"),
                 {{QStringLiteral("subdiv_id"), kInteger},
                  {QStringLiteral("num"), kText},
                  {QStringLiteral("fam"), kText},
                  {QStringLiteral("nam"), kText},
                  {QStringLiteral("ot"), kText},
                  {QStringLiteral("pensionDate"), kText},
                  {QStringLiteral("address"), kText},
                  {QStringLiteral("docCheckResult"), varchar(200)},
                  {QStringLiteral("fired"), kInteger + QStringLiteral(" DEFAULT 0")},
                  {QStringLiteral("birthDate"), varchar(20)}}});

    t.push_back({QStringLiteral("WorkPeriod"),
                 QStringLiteral("period_id"),
                 {{QStringLiteral("empl_id"), kInteger},
                  {QStringLiteral("begDate"), kText},
                  {QStringLiteral("endDate"), kText},
                  {QStringLiteral("post"), kText},
                  {QStringLiteral("post_staff"), kText},
                  {QStringLiteral("list1_2"), kText},
                  {QStringLiteral("dopTariff"), varchar(50)},
                  {QStringLiteral("utClass"), varchar(50)},
                  {QStringLiteral("stagCalcBasis"), varchar(50)},
                  {QStringLiteral("factMH"), kInteger},
                  {QStringLiteral("factDM"), kInteger},
                  {QStringLiteral("rate"), kNumber},
                  {QStringLiteral("hours"), kNumber},
                  {QStringLiteral("comment"), kText},
                  {QStringLiteral("terr_cond"), varchar(255)},
                  {QStringLiteral("add_stag"), varchar(255)}}});

    // The person tables come after every list table, so they are created and copied last, and
    // neither has a list key.
    addPersonTables(t);
    return t;
}
} // namespace

// Built on the first call and kept for the rest of the program; a function-local static is
// initialised once, even when threads race, so pointers from table() and column() stay valid.
const std::vector<Table> &tables()
{
    static const std::vector<Table> t = makeTables();
    return t;
}

// A linear search over the eleven tables that returns the first name matching regardless of case,
// so table("subdivision") finds Subdivision; an empty or unknown name gives nullptr.
const Table *table(const QString &name)
{
    for (const auto &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Searches only the table's columns, not its key: column(list, "list_id") gives nullptr, while
// column(list, "VERSION") finds version.
const Column *column(const Table &table, const QString &name)
{
    for (const auto &c : table.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Rewrites each type word in place and keeps the rest of the declaration: "VARCHAR(50) COLLATE …"
// becomes "TEXT COLLATE …", "INTEGER NOT NULL DEFAULT 0" becomes "BIGINT NOT NULL DEFAULT 0",
// "REAL" becomes "DOUBLE PRECISION". The word boundaries keep longer words that merely contain
// these as they are.
QString serverType(const QString &type)
{
    static const QRegularExpression varchar(QStringLiteral("\\bVARCHAR\\s*\\(\\s*\\d+\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption);
    QString t = type;
    t.replace(varchar, QStringLiteral("TEXT"));
    t.replace(integer, QStringLiteral("BIGINT"));
    t.replace(real, QStringLiteral("DOUBLE PRECISION"));
    return t;
}

// The key column comes first and does not pass through serverType: it stays INTEGER on both
// engines, with an identity on the server and AUTOINCREMENT in a file.
QString createTableSql(const Table &table, bool server)
{
    QStringList cols;
    // A key is never handed out twice, also after the row with the highest one is deleted.
    cols << table.key + (server ? QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
    for (const auto &c : table.columns)
        cols << c.name + QLatin1Char(' ') + (server ? serverType(c.type) : c.type);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (") +
           cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Each pair becomes an index named table_column; for example {"WorkPeriod", "empl_id"} gives
// "CREATE INDEX IF NOT EXISTS WorkPeriod_empl_id ON WorkPeriod (empl_id)". IF NOT EXISTS lets the
// statements run again on a file that already has them. Org_ActType appears twice, with different
// columns, so its two index names differ.
QStringList indexStatements()
{
    static const char *const pairs[][2] = {{"List", "list_id"},
                                           {"Subdivision", "subdiv_id"},
                                           {"Employee", "empl_id"},
                                           {"ListPos", "position_id"},
                                           {"Official", "off_id"},
                                           {"Org_ActType", "orgact_id"},
                                           {"PrivilegeBasis", "privBasis_id"},
                                           {"Subdiv_ActType", "subdivAct_id"},
                                           {"WorkPeriod", "period_id"},
                                           {"Org_ActType", "list_id"},
                                           {"Subdivision", "list_id"},
                                           {"Subdiv_ActType", "subdiv_id"},
                                           {"ListPos", "subdiv_id"},
                                           {"PrivilegeBasis", "position_id"},
                                           {"Employee", "subdiv_id"},
                                           {"WorkPeriod", "empl_id"},
                                           {"PrivilegeBasis", "period_id"},
                                           {"PersonPeriod", "snils"}};
    QStringList r;
    for (const auto &p : pairs) {
        const QString t = QLatin1String(p[0]);
        const QString c = QLatin1String(p[1]);
        r << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%2)").arg(t, c);
    }
    // One card per person.
    r << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Person_snils ON Person (snils)");
    return r;
}

// Tables come before indexes because an index can only be made on an existing table; the tables
// are in the file form (server is false).
QStringList createStatements()
{
    QStringList r;
    for (const auto &t : tables())
        r << createTableSql(t);
    r << indexStatements();
    return r;
}

// The classifier table has no key column and no collation; its code column kod is indexed for
// lookups.
QStringList classifCreateStatements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS OKPDTR (kod TEXT, name TEXT)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS OKPDTR_kod ON OKPDTR (kod)")};
}

} // namespace Schema
