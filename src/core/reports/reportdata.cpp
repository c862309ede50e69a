/*
 * Turns a list's database rows into the records and quoted variables a report template lays out.
 * Each prepare method sets templateName, adds variables through AddVar and fills fDataReport1 with
 * one master record per group and fDataReport2 with detail rows that carry their master's "id".
 * The name list works differently: it keeps only the masters and their row counts, and stores a
 * reader in fReadDetails that fetches a group's rows when the layout asks. detailCount() and
 * details() serve the layout one master at a time, and details() keeps a small cache with the most
 * recent master first. Each preparation shows progress through ProgressScope, and a stored value
 * that is not a number throws SomratError naming the record.
 */
#include "reports/reportdata.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/outputerror.h"
#include "app/version.h"
#include "db/reportqueries.h"
#include "model/codelists.h"
#include "model/recordfields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

QString reportFailureMessage(const QString &reason)
{
    // The reason is appended unchanged after a fixed lead-in.
    return QStringLiteral("Возникла ошибка при формировании протокола: ") + reason;
}

QString reportOutputFailureMessage(const OutputError &error)
{
    // OutputError builds the sentence around the fixed lead-in it is given.
    return error.sentence(QStringLiteral("Отчет не сохранен"));
}

// ---- containers ----

bool TSetVariables::GetValue(const QString &key, QVariant &value) const
{
    // Searches from the end, so the last AddVariable of a key wins: adding "id" as "1" and then as
    // "2" reads back "2".
    for (auto it = fList.crbegin(); it != fList.crend(); ++it)
        if (it->fKey == key) {
            value = it->fValue;
            return true;
        }
    return false;
}

QVariant TSetVariables::value(const QString &key) const
{
    // On a miss GetValue leaves v untouched, so an absent key gives an invalid QVariant.
    QVariant v;
    GetValue(key, v);
    return v;
}

bool TSetVariables::contains(const QString &key) const
{
    QVariant v;
    return GetValue(key, v);
}

namespace {
QString shownText(const QVariant &v)
{
    // Doubles and floats go through NumberText::format. Whole numbers stored by numberValue are
    // qint64, so they take the toString path.
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return NumberText::format(v.toDouble());
    return v.toString();
}
} // namespace

QString TSetVariables::text(const QString &key) const
{
    return shownText(value(key));
}

bool TMasVariables::AddSetVariables(TSetVariables set)
{
    QVariant sub;
    if (set.GetValue(QStringLiteral("subDivision"), sub)) {
        const QString id = shownText(set.value(QStringLiteral("id")));
        if (fMasterIds.contains(id))
            return false;
        fMasterIds.insert(id, true);
    }
    fList.push_back(std::move(set));
    // Any addition invalidates the id index that recordsWithId builds.
    fIndexed = false;
    return true;
}

bool TMasVariables::GetValue(int i, const QString &key, QVariant &value) const
{
    // An out-of-range index reads as a missing key.
    if (i < 0 || i >= count())
        return false;
    return fList[size_t(i)].GetValue(key, value);
}

void TMasVariables::ResetMas()
{
    fList.clear();
    fMasterIds.clear();
    fById.clear();
    fIndexed = false;
}

const QList<int> &TMasVariables::recordsWithId(const QString &id) const
{
    // The index from shown id text to record positions, in order of insertion, is rebuilt on the
    // first lookup after any change and then reused.
    if (!fIndexed) {
        fById.clear();
        for (int i = 0; i < count(); ++i)
            fById[shownText(fList[size_t(i)].value(QStringLiteral("id")))].append(i);
        fIndexed = true;
    }
    // A static empty list lets a miss return a reference, the same as a hit.
    static const QList<int> none;
    const auto it = fById.constFind(id);
    return it == fById.cend() ? none : *it;
}

// ---- texts of the name list ----

QString rateText(const QString &rate, const QString &hours)
{
    // Rate "1" with hours "8" gives "1 (8ч)"; hours alone give "8ч"; with neither, the fixed text
    // is returned.
    if (!rate.isEmpty() && !hours.isEmpty())
        return rate + QStringLiteral(" (") + hours + QStringLiteral("ч)");
    if (!rate.isEmpty())
        return rate;
    if (!hours.isEmpty())
        return hours + QStringLiteral("ч");
    return QStringLiteral("ПЗ");
}

QString nameListBaseText(const QStringList &bases, const QString &stag, const QString &factMH, const QString &factDM)
{
    QString s;
    // Each base is followed by a space, so bases {"A"} with tag ВОДОЛАЗ and factMH "3" give "A
    // (водолаз 3 ч)", with two spaces.
    for (const QString &b : bases)
        s += b + QLatin1Char(' ');
    if (stag.isEmpty())
        return s;
    auto part = [](const QString &value, const QString &unit) {
        // An empty value adds nothing, so no unit is left without its number.
        return value.isEmpty() ? QString() : QLatin1Char(' ') + value + unit;
    };
    if (stag == QStringLiteral("ВОДОЛАЗ")) {
        s += QStringLiteral(" (водолаз") + part(factMH, QStringLiteral(" ч")) + part(factDM, QStringLiteral(" мин")) +
             QLatin1Char(')');
    } else if (stag == QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ")) {
        // The unit depends on the last base. Bases in forcedFactTime get hours and minutes, those
        // in forcedFactHours get factMH alone, and all others get months and days.
        const QString last = bases.isEmpty() ? QString() : bases.last();
        const auto &lists = checks::codeLists();
        s += QStringLiteral(" (ФАКТ");
        if (lists.forcedFactTime.contains(last))
            s += part(factMH, QStringLiteral(" ч")) + part(factDM, QStringLiteral(" мин"));
        else if (lists.forcedFactHours.contains(last))
            s += part(factMH, QStringLiteral(" прыж."));
        else
            s += part(factMH, QStringLiteral(" мес")) + part(factDM, QStringLiteral(" д"));
        s += QLatin1Char(')');
    } else {
        // Any other tag is shown as it stands, in brackets.
        s += QStringLiteral(" (") + stag + QLatin1Char(')');
    }
    return s;
}

namespace {
// A start date that does not convert counts as the earliest.
qint64 dayOf(const QString &date)
{
    const auto d = DateText::parse(date);
    return d ? d->toJulianDay() : std::numeric_limits<qint64>::min();
}
} // namespace

double actualCountSum(const QList<PositionCount> &positions)
{
    // Consecutive positions with the same profession (ignoring case) form one group, and each
    // group adds its final value. Within a group, a later start date than the previous row
    // replaces the value; an equal or earlier one keeps the maximum. For A day 10 fact 2, A day 10
    // fact 3, a day 20 fact 1, B day 5 fact 4, the sum is 1 + 4 = 5.
    double sum = 0;
    double group = 0;
    qint64 prevDay = 0;
    QString prevProf;
    bool first = true;
    for (const auto &p : positions) {
        const qint64 d = dayOf(p.begDate);
        if (first || p.profession.compare(prevProf, Qt::CaseInsensitive) != 0) {
            // A profession that comes back after a different one starts a new group and is added
            // again, so the order of the input matters.
            if (!first)
                sum += group;
            group = p.fact;
        } else if (d > prevDay) {
            group = p.fact;
        } else {
            group = std::max(group, p.fact);
        }
        first = false;
        prevProf = p.profession;
        prevDay = d;
    }
    if (!first)
        sum += group;
    return sum;
}

// ---- the manager ----

namespace {

// Hides the progress window when a preparation ends, also by an exception.
class ProgressScope {
public:
    ProgressScope(Progress &p, const QString &text, int records) : fP(p)
    {
        fP.setPosition(0);
        // The 5 extra steps match the setPosition(5) each preparation makes before its first row.
        fP.setMaximum(records + 5);
        fP.setText(text);
        fP.show();
    }
    // Hiding in the destructor also covers a SomratError thrown by numberOf during a preparation.
    ~ProgressScope() { fP.hide(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    Progress &fP;
};

QString subdivisionLabel(const QString &num, const QString &name, const QString &section)
{
    // Number 12, name "Shop" and section "B" give "(12) Shop / B".
    QString s = QLatin1Char('(') + num + QStringLiteral(") ") + name;
    if (!section.isEmpty())
        s += QStringLiteral(" / ") + section;
    return s;
}

// The master record of a subdivision's group: its key and its label. A subdivision is a group of
// its own even when another one shows the same label, so that each keeps its rows.
TSetVariables subdivisionMaster(int subdivId, const QString &label)
{
    // Storing "subDivision" makes AddSetVariables treat the record as a master and reject a
    // repeated subdivision id.
    TSetVariables m;
    m.AddVariable(QStringLiteral("id"), QString::number(subdivId));
    m.AddVariable(QStringLiteral("subDivision"), label);
    return m;
}

// A stored number of a record; an empty one is 0 as the old engine read it. A text that is no
// number ends the report naming the record and the field.
double numberOf(const QString &text, const QString &field, const QString &record)
{
    // Blank or whitespace-only text is 0. Infinity and NaN are rejected like text that is not a
    // number.
    if (text.trimmed().isEmpty())
        return 0;
    const auto v = NumberText::parse(text.trimmed());
    if (!v || !std::isfinite(*v))
        throw SomratError(QStringLiteral("значение \"%1\" поля \"%2\" (%3) не является числом").arg(text, field, record));
    return *v;
}

// Whole numbers stay whole in the record (and in the JSON of the console).
QVariant numberValue(double v)
{
    // For example, 3.0 is stored as 3 and 2.5 stays a double. The 1e15 bound keeps the value well
    // within the range where doubles hold whole numbers exactly.
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QVariant(qint64(v));
    return QVariant(v);
}

QString postOrDefault(const std::unique_ptr<TOfficial> &o, const QString &def)
{
    // Without an official, or with an empty post, the given default is used.
    return o && !o->post.isEmpty() ? o->post : def;
}

QString fioOf(const std::unique_ptr<TOfficial> &o)
{
    return o ? o->fio : QString();
}

// The fields a printed row shows as they stand, under their variables; a date is blank for the
// empty mask. The variable names are made once, the rows are many.
template <class Record> class PrintedFields {
public:
    explicit PrintedFields(std::span<const RecordField<Record>> all)
    {
        // Fields with no report name are left out, so add() loops over printed fields only.
        for (const auto &f : all)
            if (f.report)
                fFields.emplace_back(QString::fromLatin1(f.report), f);
    }
    void add(TSetVariables &d, const Record &r) const
    {
        for (const auto &[key, f] : fFields)
            d.AddVariable(key, f.kind == FieldKind::Date ? DateText::normalize(f.value(r)) : f.value(r));
    }

private:
    std::vector<std::pair<QString, RecordField<Record>>> fFields;
};

// The printed row of a position: its running number, subdivision, numbers, bases and fields.
TSetVariables positionRecord(const ReportQueries::PositionRow &r, int nn, double staff, double fact,
                             const PrintedFields<TListPosition> &printed)
{
    TSetVariables d;
    d.AddVariable(QStringLiteral("nn"), QString::number(nn));
    // The id is the subdivision's, which is how recordsWithId joins this row to its master.
    d.AddVariable(QStringLiteral("id"), QString::number(r.s_id));
    d.AddVariable(QStringLiteral("amount"), numberValue(staff));
    d.AddVariable(QStringLiteral("factAmount"), numberValue(fact));
    QString base;
    for (const QString &b : r.bases)
        base += b + QLatin1Char(' ');
    d.AddVariable(QStringLiteral("base"), base);
    printed.add(d, r.pos);
    return d;
}

} // namespace

// The argument is ignored.
TReportManager::TReportManager(const QString &) {}

void TReportManager::AddVar(const QString &key, const QString &value)
{
    // Every apostrophe is doubled, not only those of the organisation name: a director called
    // Д'Артаньян must not break the constant.
    QString v = value;
    // "O'K" is stored as "'O''K'". Repeated keys are appended, and variableText reads the last
    // one.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    fVariables.append(TVariable(key, QLatin1Char('\'') + v + QLatin1Char('\'')));
}

QString TReportManager::variableText(const QString &key) const
{
    // Reads the last value of the key and undoes AddVar's quoting: "'O''K'" gives "O'K". A missing
    // key gives an empty string.
    for (auto it = fVariables.crbegin(); it != fVariables.crend(); ++it) {
        if (it->fKey != key)
            continue;
        QString s = it->fValue.toString();
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
            s = s.mid(1, s.size() - 2);
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
        return s;
    }
    return {};
}

QStringList TReportManager::variableKeys() const
{
    // Each key appears once, in the order it was first added.
    QStringList keys;
    for (const auto &v : fVariables)
        if (!keys.contains(v.fKey))
            keys << v.fKey;
    return keys;
}

void TReportManager::addCommonVariables(const TTheList &org)
{
    AddVar(QStringLiteral("orgName"), org.name);
    AddVar(QStringLiteral("regNum"), org.num);
    AddVar(QStringLiteral("year"), org.year);
    AddVar(QStringLiteral("period"), org.getPeriodInStr());
    AddVar(QStringLiteral("version"), ShortVersion());
}

void TReportManager::addListVariables(const TTheList &org)
{
    AddVar(QStringLiteral("directorPost"),
           postOrDefault(org.dir, QStringLiteral("Руководитель организации (учреждения)")));
    AddVar(QStringLiteral("directorFIO"), fioOf(org.dir));
    AddVar(QStringLiteral("profkomFIO"), fioOf(org.bossPK));
    AddVar(QStringLiteral("dateList"), org.date);
    AddVar(QStringLiteral("version"), ShortVersion());
    // Only the list type "КОРРЕКТИРУЮЩИЙ" selects the corrective heading.
    AddVar(QStringLiteral("listType"), org.listType == QStringLiteral("КОРРЕКТИРУЮЩИЙ")
                                           ? QStringLiteral("ПЕРЕЧЕНЬ КОРРЕКТИРУЮЩИЙ")
                                           : QStringLiteral("ПЕРЕЧЕНЬ"));
    AddVar(QStringLiteral("orgName"), org.name);
    AddVar(QStringLiteral("regNum"), org.num);
    AddVar(QStringLiteral("orgType"), org.orgType);
    AddVar(QStringLiteral("activityType"), org.getActivityAsString());
    AddVar(QStringLiteral("year"), org.year);
    AddVar(QStringLiteral("period"), org.getPeriodInStr());
}

void TReportManager::prepareListReport(const TTheList &org, const QString &subSortOrder, Progress &progress)
{
    templateName = QStringLiteral("list");
    const int listId = org.list_id;
    {
        ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати. Позиции."),
                            ReportQueries::positionCount(listId));
        // Positions without a start date are printed with an empty date; printing never deletes
        // anything.
        addListVariables(org);

        // Master records wait for the end: the note of a subdivision needs all its positions. A
        // subdivision's positions normally come together; should they not (two subdivisions whose
        // sort keys are equal), they still count as one subdivision.
        struct Pending {
            TSetVariables master;
            QList<PositionCount> counts;
        };
        // masterOf maps a subdivision id to its index in masters, so a row that comes after
        // another subdivision's rows still joins its first master. Masters keep the order in which
        // they were first seen.
        std::vector<Pending> masters;
        QHash<int, size_t> masterOf;
        int nn = 0;
        progress.setPosition(5);
        const PrintedFields<TListPosition> printed(positionFields());
        ReportQueries::positions(listId, subSortOrder, [&](const ReportQueries::PositionRow &r) {
            auto it = masterOf.constFind(r.s_id);
            if (it == masterOf.cend()) {
                Pending p;
                p.master.AddVariable(QStringLiteral("subDivision"), subdivisionLabel(r.snum, r.nam, r.snam));
                p.master.AddVariable(QStringLiteral("id"), QString::number(r.s_id));
                if (!r.mName.isEmpty())
                    p.master.AddVariable(QStringLiteral("subManuf"), QStringLiteral("Производство: ") + r.mName);
                masters.push_back(std::move(p));
                it = masterOf.insert(r.s_id, masters.size() - 1);
            }
            // nn counts rows across the whole list, not per subdivision.
            ++nn;
            const QString record = QStringLiteral("позиция %1 \"%2\" подразделения %3")
                                       .arg(QString::number(nn), r.pos.proff, subdivisionLabel(r.snum, r.nam, r.snam));
            // A bad number throws here with the row's number, profession and subdivision, which
            // ends the preparation.
            const double staff = numberOf(r.pos.total, QStringLiteral("amount"), record);
            const double fact = numberOf(r.pos.fact, QStringLiteral("factAmount"), record);
            // Counts are appended in row order, and actualCountSum depends on that order.
            masters[*it].counts.append({r.pos.proff, r.pos.period.fBeg, fact});
            fDataReport2.AddSetVariables(positionRecord(r, nn, staff, fact, printed));
            progress.step();
        });

        const QHash<int, int> employees = ReportQueries::employeeCounts(listId);
        qint64 total = 0;
        for (auto &p : masters) {
            // The id was written as QString::number(s_id), so toInt gives the subdivision id back.
            const int sid = p.master.value(QStringLiteral("id")).toInt();
            const int count = employees.value(sid);
            total += count;
            const double sum = actualCountSum(p.counts);
            // The note appears only when the subdivision has employees and their count differs
            // from the summed facts: 5 employees against a sum of 4.5 gives a note with 5.
            if (count != 0 && double(count) != sum)
                p.master.AddVariable(QStringLiteral("noteSub"),
                                     QStringLiteral("(фактическое количество работников по поименному списку - ") +
                                         QString::number(count) + QLatin1Char(')'));
            fDataReport1.AddSetVariables(std::move(p.master));
        }
        // With no employees in any subdivision, the variable is set to an empty text.
        AddVar(QStringLiteral("amountZlBySub"),
               total != 0 ? QStringLiteral("Фактическое количество работников по поименным спискам подразделений - ") +
                                QString::number(total)
                          : QString());
    }
    // Runs after the positions' scope has closed.
    reportDoubleZL(org, progress);
    AddVar(QStringLiteral("postOK"), postOrDefault(org.bossOK, QStringLiteral("Начальник отдела кадров")));
    AddVar(QStringLiteral("fioOK"), fioOf(org.bossOK));
}

void TReportManager::reportDoubleZL(const TTheList &org, Progress &progress)
{
    // No row count is known beforehand, so the maximum is the 5 reserved steps alone.
    ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати. \"Двойники\"."), 0);
    QString currentNum;
    bool any = false;
    QString subList;
    QString fio;
    // `any` keeps flush from writing a record when no row has been read, both on the first change
    // and at the end.
    auto flush = [&] {
        if (!any)
            return;
        TSetVariables rec;
        rec.AddVariable(QStringLiteral("sn"), currentNum);
        rec.AddVariable(QStringLiteral("fio"), fio);
        rec.AddVariable(QStringLiteral("subList"), subList);
        fDataReport3.AddSetVariables(std::move(rec));
    };
    ReportQueries::doubles(org.list_id, [&](const ReportQueries::DoubleRow &r) {
        // Rows with the same n must come one after another to share a record. Two consecutive rows
        // for n "123" in subdivisions 1 and 2 give one record whose subList is "(1) A; (2) B; ".
        if (!any || r.n != currentNum) {
            flush();
            any = true;
            currentNum = r.n;
            subList.clear();
        }
        // The name is taken from the last row of the group.
        fio = r.fam + QLatin1Char(' ') + r.nam + QLatin1Char(' ') + r.ot;
        subList += QLatin1Char('(') + r.subNum + QStringLiteral(") ") + r.subName;
        if (!r.sec.isEmpty())
            subList += QLatin1Char(' ') + r.sec;
        subList += QStringLiteral("; ");
    });
    flush();
}

void TReportManager::prepareNameListReport(const TTheList &org, const QString &subSortOrder,
                                           const QString &emplSortOrder, Progress &progress)
{
    templateName = QStringLiteral("nameList");
    const int listId = org.list_id;
    const auto groups = ReportQueries::nameListGroups(listId, subSortOrder);
    ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати. Поименный список."),
                        int(groups.size()));
    addCommonVariables(org);
    progress.setPosition(5);
    // Only the masters are kept: the rows of a subdivision are read when its group is laid out.
    std::vector<int> subdivs;
    std::vector<int> firstNumber; // the running number of each group's first row
    int nn = 0;
    for (const auto &g : groups) {
        fDataReport1.AddSetVariables(subdivisionMaster(g.subdiv_id, subdivisionLabel(g.snum, g.subName, g.sectionName)));
        subdivs.push_back(g.subdiv_id);
        firstNumber.push_back(nn);
        fDetailCounts.push_back(g.rows);
        // The running number continues across groups: with 3 and 4 rows, the groups start at 0 and
        // 3, so the second group's rows are numbered 4 to 7.
        nn += g.rows;
        progress.step();
    }
    // The ids, first numbers and sort order are captured by value, so the reader still works after
    // this method returns.
    fReadDetails = [subdivs, firstNumber, emplSortOrder](int master, std::vector<TSetVariables> &out) {
        // Built on the first call and shared by all later calls.
        static const PrintedFields<TWorkPeriod> printed(workPeriodFields());
        // The key and the id are made once per group, not once per row.
        const QString kId = QStringLiteral("id");
        const QString id = QString::number(subdivs[size_t(master)]);
        int nn = firstNumber[size_t(master)];
        ReportQueries::nameList(subdivs[size_t(master)], emplSortOrder, [&](const ReportQueries::NameListRow &r) {
            ++nn;
            TSetVariables d;
            d.fList.reserve(16);
            d.AddVariable(QStringLiteral("nn"), QString::number(nn));
            d.AddVariable(kId, id);
            d.AddVariable(QStringLiteral("sn"), r.eNum);
            d.AddVariable(QStringLiteral("fio"), r.fio);
            printed.add(d, r.work);
            d.AddVariable(QStringLiteral("address"), r.address);
            d.AddVariable(QStringLiteral("base"), nameListBaseText(r.bases, r.work.stag, r.work.factMH, r.work.factDM));
            d.AddVariable(QStringLiteral("beginDate"), r.work.period.fBeg);
            d.AddVariable(QStringLiteral("endDate"), r.work.period.fEnd);
            d.AddVariable(QStringLiteral("rate"), rateText(r.work.rate, r.work.hours));
            d.AddVariable(QStringLiteral("pDate"), DateText::normalize(r.ePDate));
            d.AddVariable(QStringLiteral("bDate"), DateText::normalize(r.eBDate));
            out.push_back(std::move(d));
        });
    };
    AddVar(QStringLiteral("postOK"), postOrDefault(org.bossOK, QStringLiteral("Начальник отдела кадров")));
    AddVar(QStringLiteral("fioOK"), fioOf(org.bossOK));
    // The approval corner of the first page.
    AddVar(QStringLiteral("directorPost"),
           postOrDefault(org.dir, QStringLiteral("Руководитель организации (учреждения)")));
    AddVar(QStringLiteral("directorFIO"), fioOf(org.dir));
}

int TReportManager::detailCount(int master) const
{
    // In the lazy mode the stored counts answer, and an index out of range gives 0. Otherwise the
    // detail rows sharing the master's id are counted through the index.
    if (fReadDetails)
        return master >= 0 && size_t(master) < fDetailCounts.size() ? fDetailCounts[size_t(master)] : 0;
    return int(fDataReport2.recordsWithId(fDataReport1.at(master).text(QStringLiteral("id"))).size());
}

TDetailRecords TReportManager::details(int master) const
{
    // On a hit the entry is moved to the front. splice keeps the iterator valid, so it->second can
    // still be returned.
    for (auto it = fDetailCache.begin(); it != fDetailCache.end(); ++it)
        if (it->first == master) {
            fDetailCache.splice(fDetailCache.begin(), fDetailCache, it);
            return it->second;
        }
    auto out = std::make_shared<std::vector<TSetVariables>>();
    if (fReadDetails) {
        // In the lazy mode the stored count sizes the vector before the rows are read.
        out->reserve(size_t(detailCount(master)));
        fReadDetails(master, *out);
    } else {
        for (int i : fDataReport2.recordsWithId(fDataReport1.at(master).text(QStringLiteral("id"))))
            out->push_back(fDataReport2.at(i));
    }
    fDetailCache.emplace_front(master, std::move(out));
    // A layout goes back to the last few masters (a chunk of them laid out at once), never further.
    constexpr size_t kKeptMasters = 3;
    constexpr size_t kKeptRows = 4000;
    size_t rows = 0;
    size_t kept = 0;
    // The first three masters are always kept; after them, masters are kept while the total stays
    // within 4000 rows. Sizes 1000, 1000, 1000, 500 and 2000 keep the first four (3500 rows),
    // because the fifth would reach 5500.
    for (const auto &[m, records] : fDetailCache) {
        if (kept >= kKeptMasters && rows + records->size() > kKeptRows)
            break;
        rows += records->size();
        ++kept;
    }
    fDetailCache.resize(kept);
    // The returned pointer shares ownership, so it stays valid even after its entry is dropped
    // from the cache.
    return fDetailCache.front().second;
}

namespace {
void addStatRows(const QList<ReportQueries::StatRow> &rows, TMasVariables &masters, TMasVariables &details,
                 Progress &progress)
{
    // A group for every subdivision, even when another one shows the same name and section: each
    // detail record has its master, and the rows add up to the totals.
    int lastSubdiv = -1;
    QString label;
    int i = 0;
    for (const auto &r : rows) {
        ++i;
        const QString id = QString::number(r.subdiv_id);
        // The i == 1 test starts the first group even if the first subdivision's id happens to be
        // -1.
        if (i == 1 || r.subdiv_id != lastSubdiv) {
            label = subdivisionLabel(r.snum, r.subDivName, r.sectionName);
            masters.AddSetVariables(subdivisionMaster(r.subdiv_id, label));
            lastSubdiv = r.subdiv_id;
        }
        TSetVariables d;
        d.AddVariable(QStringLiteral("id"), id);
        d.AddVariable(QStringLiteral("profession"), r.professionName);
        d.AddVariable(QStringLiteral("sSum"),
                      numberValue(numberOf(r.sum, QStringLiteral("sSum"),
                                           QStringLiteral("строка %1, профессия \"%2\" подразделения %3")
                                               .arg(QString::number(i), r.professionName, label))));
        details.AddSetVariables(std::move(d));
        progress.step();
    }
}
} // namespace

void TReportManager::prepareStatReport(const TTheList &org, Progress &progress)
{
    templateName = QStringLiteral("include");
    const auto rows = ReportQueries::listStatistics(org.list_id);
    ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати..."), int(rows.size()));
    progress.setPosition(5);
    addCommonVariables(org);
    // The subdivision count and the post total come from their own queries, not from the rows
    // below.
    AddVar(QStringLiteral("subDivTotal"), ReportQueries::subdivisionCount(org.list_id));
    AddVar(QStringLiteral("postTotal"), ReportQueries::postTotal(org.list_id));
    addStatRows(rows, fDataReport1, fDataReport2, progress);
}

void TReportManager::prepareStatNameListReport(const TTheList &org, Progress &progress)
{
    templateName = QStringLiteral("nameListReport");
    const auto rows = ReportQueries::nameListStatistics(org.list_id);
    ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати..."), int(rows.size()));
    progress.setPosition(5);
    addCommonVariables(org);
    addStatRows(rows, fDataReport1, fDataReport2, progress);
    double total = 0;
    for (int i = 0; i < fDataReport2.count(); ++i)
        total += fDataReport2.at(i).value(QStringLiteral("sSum")).toDouble();
    AddVar(QStringLiteral("total"), NumberText::format(total));
    for (const auto &[name, count] : ReportQueries::basisEmployeeCounts(org.list_id))
        basisCounts.append({name, count});
}

void TReportManager::addResultTable(const QString &orgName, const QString &orgNum, const QString &year,
                                    const QString &conditionStr, const QList<QStringList> &tResult, Progress &progress,
                                    bool search)
{
    ProgressScope scope(progress, QStringLiteral("Подготовка данных для печати..."), int(tResult.size()));
    AddVar(QStringLiteral("orgName"), orgName);
    AddVar(QStringLiteral("regNum"), orgNum);
    AddVar(QStringLiteral("year"), year);
    AddVar(QStringLiteral("condition"), conditionStr);
    AddVar(QStringLiteral("version"), ShortVersion());
    progress.setPosition(5);
    QString lastLabel;
    QString groupId;
    bool first = true;
    // Row 0 of tResult is skipped. A row with too few cells reads the missing ones as empty.
    for (int r = 1; r < tResult.size(); ++r) {
        const QStringList &row = tResult[r];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        QString label = cell(0);
        if (!cell(1).isEmpty())
            label += QStringLiteral(" / ") + cell(1);
        // A group covers consecutive rows with the same label. Its id is the row number of its
        // first row, so rows 1 and 2 labelled "A" and row 3 labelled "B" give masters "1" and "3".
        // A label that comes back later gets a new id.
        if (first || label != lastLabel) {
            groupId = QString::number(r);
            TSetVariables m;
            m.AddVariable(QStringLiteral("id"), groupId);
            m.AddVariable(QStringLiteral("subDivision"), label);
            fDataReport1.AddSetVariables(std::move(m));
            lastLabel = label;
            first = false;
        }
        TSetVariables d;
        d.AddVariable(QStringLiteral("id"), groupId);
        // nn is the row's index in tResult, so it starts at 1.
        d.AddVariable(QStringLiteral("nn"), QString::number(r));
        d.AddVariable(QStringLiteral("sn"), cell(2));
        d.AddVariable(QStringLiteral("fio"), cell(3) + QLatin1Char(' ') + cell(4) + QLatin1Char(' ') + cell(5));
        // The search layout reads columns 6 to 8; the other layout reads columns 6 to 13.
        if (search) {
            d.AddVariable(QStringLiteral("profession"), cell(6));
            d.AddVariable(QStringLiteral("base"), cell(7));
            d.AddVariable(QStringLiteral("list12"), cell(8));
        } else {
            d.AddVariable(QStringLiteral("pensDate"), cell(6));
            d.AddVariable(QStringLiteral("bDate"), cell(7));
            d.AddVariable(QStringLiteral("age"), cell(8));
            d.AddVariable(QStringLiteral("professions"), cell(9));
            d.AddVariable(QStringLiteral("base"), cell(10));
            d.AddVariable(QStringLiteral("rightDate"), cell(11));
            d.AddVariable(QStringLiteral("grantDate"), cell(12));
            d.AddVariable(QStringLiteral("point"), cell(13));
        }
        fDataReport2.AddSetVariables(std::move(d));
        progress.step();
    }
}

void TReportManager::prepareFindEmplReport(const QString &orgName, const QString &orgNum, const QString &year,
                                           const QString &conditionStr, const QList<QStringList> &tResult,
                                           Progress &progress)
{
    // Only the template name and the column layout differ from prepareFindToPensReport.
    templateName = QStringLiteral("findEmpl");
    addResultTable(orgName, orgNum, year, conditionStr, tResult, progress, true);
}

void TReportManager::prepareFindToPensReport(const QString &orgName, const QString &orgNum, const QString &year,
                                             const QString &conditionStr, const QList<QStringList> &tResult,
                                             Progress &progress)
{
    // Uses the column layout that reads columns 6 to 13, not the search one.
    templateName = QStringLiteral("toPens");
    addResultTable(orgName, orgNum, year, conditionStr, tResult, progress, false);
}
