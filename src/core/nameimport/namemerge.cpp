#include "nameimport/namemerge.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"
#include "db/namestore.h"
#include "db/rowversion.h"
#include "editor/postlist.h"
#include "formats/fundfiles/nsxml.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace {

// A row that cannot be stored: the cause, for the protocol.
struct RowError {
    QString cause;
};

QString periodLine(const TEmplData &e)
{
    return QStringLiteral("Работник ") + e.InsNum + QLatin1Char(' ') + e.Surname + QStringLiteral(", период работы ") +
           e.Start + QLatin1Char('-') + e.Finish;
}

QString fullName(const QString &fam, const QString &nam, const QString &ot)
{
    QStringList parts;
    for (const QString &p : {fam, nam, ot})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return parts.join(QLatin1Char(' '));
}

// The employee is found by insurance number alone; a file that names another person under that
// number is most likely a typing slip in the number, which the user must see. Letter case and
// surrounding blanks do not make another person.
bool sameName(const NameStore::Writer::StoredEmployee &stored, const TEmplData &e)
{
    auto same = [](const QString &a, const QString &b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return same(stored.fam, e.Surname) && same(stored.nam, e.Name) && same(stored.ot, e.Patronymic);
}

QString nameWarning(const TEmplData &e, const QString &storedName)
{
    return QStringLiteral("- [Предупреждение] Страховой номер ") + e.InsNum + QStringLiteral(" в файле указан для \"") +
           fullName(e.Surname, e.Name, e.Patronymic) + QStringLiteral("\", а в подразделении он у работника \"") +
           storedName + QStringLiteral("\": период отнесен к этому работнику, проверьте страховой номер");
}

// A date with the reporting year put in. 29 February of a year without it becomes the 28th.
QString yearDate(const QString &date, const QString &year, const QString &what)
{
    // A date of the year already is kept as it is: the rows of a big file share their dates.
    if (date.size() == 10 && date.endsWith(year) && DateText::isValid(date))
        return date;
    QString d = date.left(6) + year;
    if (!DateText::isValid(d) && d.contains(QLatin1String("29.02")))
        d = QStringLiteral("28.02.") + year;
    if (!DateText::isValid(d))
        throw RowError{what + QStringLiteral(" \"") + date + QStringLiteral("\" не является датой")};
    return d;
}

std::optional<double> number(const QString &text, const QString &what)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        return NsXml::toNumber(text);
    } catch (const SomratError &e) {
        throw RowError{what + QStringLiteral(": ") + e.message() +
                       QStringLiteral(" (дробная часть отделяется точкой)")};
    }
}

std::optional<int> count(const QString &text, const QString &what)
{
    // A count of 0 is no count at all.
    if (text.trimmed().isEmpty() || text == QLatin1String("0"))
        return std::nullopt;
    try {
        return NsXml::toInt(text);
    } catch (const SomratError &e) {
        throw RowError{what + QStringLiteral(": ") + e.message()};
    }
}

// The numbers of a row as its period stores them.
struct RowNumbers {
    std::optional<double> rate, hours;
    std::optional<int> monthsOrHours, daysOrMinutes;
};

// Puts the reporting year into the row's dates and converts its numbers, the one conversion of
// the row; a value that does not convert throws RowError with its cause.
RowNumbers convertRow(TEmplData &e, const QString &year)
{
    e.Start = yearDate(e.Start, year, QStringLiteral("Дата начала периода"));
    e.Finish = yearDate(e.Finish, year, QStringLiteral("Дата окончания периода"));
    RowNumbers n;
    n.rate = number(e.Rate, QStringLiteral("Ставка"));
    n.monthsOrHours = count(e.MonthsOrHours, QStringLiteral("Месяцев/Часов"));
    n.daysOrMinutes = count(e.DaysOrMinutes, QStringLiteral("Дней/Минут"));
    n.hours = number(e.TeacherHours, QStringLiteral("Выработка в часах"));
    return n;
}

template <class T> QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The profession takes the letter case of a position of the subdivision with the period's list
// code and the same profession (letter case ignored) whose bases cover the period's codes.
// Consecutive basis rows of positions with one profession count together.
QString matchProfession(const QList<NameStore::PositionBasis> &rows, const QString &profession,
                        const QStringList &codes)
{
    const QString low = profession.toLower();
    QString current;
    QStringList toFind;
    for (const auto &r : rows) {
        if (r.profession.toLower() != low)
            continue;
        if (r.profession != current) {
            current = r.profession;
            toFind = codes;
        }
        for (qsizetype i = 0; i < toFind.size(); ++i) {
            if (toFind[i].compare(r.basis, Qt::CaseInsensitive) != 0)
                continue;
            toFind.removeAt(i);
            if (toFind.isEmpty())
                return current;
            break;
        }
    }
    return profession;
}

// A subdivision the load writes into, held from before its employees are read: another writer's
// rows stored meanwhile are among those read, so none is stored twice.
struct HeldSubdivision {
    int id = -1;
    int version = 0; // as held
    bool claimed = false;

    // Before the subdivision's first new row: an editor that has it open must not write over the
    // import. The version rises only from the one held when the rows were read.
    void claim()
    {
        if (claimed)
            return;
        RowVersion::claimSubdivision(id, version);
        claimed = true;
    }
};

// The subdivisions that get rows, held in one go; one deleted meanwhile gets nothing.
QHash<int, int> holdTargets(const QList<TNameListOnSubdiv> &subdivs)
{
    QList<int> ids;
    for (const TNameListOnSubdiv &sub : subdivs)
        if (!sub.EmplDatas.isEmpty())
            ids << sub.SubdivId;
    const QHash<int, int> held = RowVersion::holdSubdivisions(ids);
    for (int id : ids)
        if (!held.contains(id))
            throw SomratError(RowVersion::kListChanged);
    return held;
}

// An employee row without any work period (a spreadsheet of the name list has such rows): the
// employee is created unless the subdivision has him already.
void storeEmployeeOnly(NameStore::Writer &store, HeldSubdivision &sub,
                       QHash<QString, NameStore::Writer::StoredEmployee> &employees, const TEmplData &e,
                       NameLoadResult &result, const ProtocolSink &log)
{
    const QString line = QStringLiteral("Работник ") + e.InsNum + QLatin1Char(' ') + e.Surname;
    const QString key = NameStore::Writer::numberKey(e.InsNum);
    if (employees.contains(key)) {
        log(line + QStringLiteral(" без периодов работы пропущен, так как он в подразделении уже есть"));
        ++result.skipped;
        return;
    }
    sub.claim();
    const qint64 id = store.insertEmployee(sub.id, {e.InsNum, e.Surname, e.Name, e.Patronymic, e.PensionDate, e.Address,
                                                    e.BirthDate, e.FiredInNextPeriod == QLatin1String("+")});
    employees.insert(key, {id, e.Surname, e.Name, e.Patronymic});
    log(line + QStringLiteral(" загружен без периодов работы"));
    ++result.stored;
}

// The positions of a subdivision as the name list sees them, read on the first row that needs them.
const TPostList &staffOf(NameStore::Writer &store, int subdivId, std::optional<TPostList> &staff)
{
    if (!staff) {
        staff.emplace();
        for (const auto &p : store.staffPositions(subdivId))
            staff->addPosition(p.profession, p.values);
    }
    return *staff;
}

// What was taken from the position, for the row's protocol line: ", из позиции ... взяты ...".
QString takenNote(const QString &profession, const TPostValues &t)
{
    QStringList parts;
    QStringList bases;
    for (const QString &b : {t.basis1, t.basis2, t.basis3})
        if (!b.isEmpty())
            bases << b;
    if (!bases.isEmpty())
        parts << QStringLiteral("основания льготы ") + bases.join(QStringLiteral(", "));
    const std::pair<QString, QString> named[] = {{QStringLiteral("позиция по списку "), t.list12},
                                                 {QStringLiteral("территориальные условия "), t.terrCond},
                                                 {QStringLiteral("класс УТ "), t.utClass},
                                                 {QStringLiteral("доп. тариф "), t.dopTariff}};
    for (const auto &[caption, value] : named)
        if (!value.isEmpty())
            parts << caption + value;
    if (parts.isEmpty())
        return QString();
    return QStringLiteral(", из позиции \"") + profession.trimmed() + QStringLiteral("\" взяты ") +
           parts.join(QStringLiteral(", "));
}

// A row that names its position by profession alone takes the position's values it leaves empty.
// Returns the note for the protocol; warning tells when the profession has positions that differ in
// their bases or list codes, so that none could be taken.
QString takeFromPosition(const TPostList &staff, TEmplData &e, QString &warning)
{
    const QString profession = e.PostStaff.isEmpty() ? e.Profession : e.PostStaff;
    TPostValues v{e.Code, e.AddCode, e.ThirdCode, e.ListCode, e.TerrCond, e.UtClass, e.DopTariff};
    int candidates = 0;
    const TPostValues taken = staff.fillFromPosition(profession, v, &candidates);
    e.Code = v.basis1;
    e.AddCode = v.basis2;
    e.ThirdCode = v.basis3;
    e.ListCode = v.list12;
    e.TerrCond = v.terrCond;
    e.UtClass = v.utClass;
    e.DopTariff = v.dopTariff;
    if (candidates > 1 && !taken.hasBasis() && taken.list12.isEmpty())
        warning = QStringLiteral("- [Предупреждение] Профессия \"") + profession.trimmed() +
                  QStringLiteral("\" указана в нескольких позициях подразделения с разными основаниями льготы или "
                                 "кодами позиции списка: они не заполнены, выберите позицию периода в поименном "
                                 "списке подразделения");
    QString named = profession.trimmed();
    for (const QString &n : staff.Name)
        if (n.compare(named, Qt::CaseInsensitive) == 0) {
            named = n; // as the positions write it
            break;
        }
    return takenNote(named, taken);
}

} // namespace

bool isReportingYear(const QString &year)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}$"));
    return re.match(year).hasMatch();
}

QString subdivisionCaption(const QString &num, const QString &name, const QString &section)
{
    QString c = QLatin1Char('(') + num + QStringLiteral(") ") + name;
    if (!section.isEmpty())
        c += QStringLiteral(", ") + section;
    return c;
}

QList<TNameListOnSubdiv> subdivisionsForImport(int listId)
{
    QList<TNameListOnSubdiv> r;
    for (const auto &s : NameStore::subdivisions(listId)) {
        TNameListOnSubdiv d;
        d.SubdivId = s.subdiv_id;
        d.SubdivNum = s.num;
        d.SectionName = s.sectionName;
        d.Caption = subdivisionCaption(s.num, s.name, s.sectionName);
        r.append(d);
    }
    return r;
}

namespace {

// The bases of the positions of one subdivision by list code (letter case ignored), read once each.
using PositionsByCode = QHash<QString, QList<NameStore::PositionBasis>>;

// The work period of a row as stored, its profession in the letter case of a matching position.
NameStore::NewPeriod newPeriod(TEmplData &e, const RowNumbers &n, qint64 emplId,
                               const QList<NameStore::PositionBasis> &positions, const QStringList &codes)
{
    NameStore::NewPeriod p;
    if (e.PostStaff.isEmpty()) {
        e.Profession = matchProfession(positions, e.Profession, codes);
    } else {
        // The spreadsheet names the staff schedule's profession apart from the post: that one is
        // matched, the post stays as written (an empty one empty).
        p.postStaff = textOrNull(matchProfession(positions, e.PostStaff, codes));
        if (e.Profession == QLatin1String(" "))
            e.Profession.clear();
    }
    p.empl_id = emplId;
    p.begDate = e.Start;
    p.endDate = e.Finish;
    p.post = textOrNull(e.Profession);
    p.list12 = e.ListCode;
    p.rate = orNull(n.rate);
    p.factMH = orNull(n.monthsOrHours);
    p.factDM = orNull(n.daysOrMinutes);
    p.stagCalcBasis = e.ServiceBase;
    p.comment = textOrNull(e.Comment);
    p.hours = orNull(n.hours);
    if (!e.DopTariff.isEmpty()) {
        p.utClass = textOrNull(e.UtClass);
        p.dopTariff = e.DopTariff;
    } else if (!e.UtClass.isEmpty()) {
        p.utClass = e.UtClass;
        p.dopTariff = QStringLiteral("ДТ");
    }
    p.terrCond = e.TerrCond;
    return p;
}

// Stores the period of one row with its codes.
void storePeriod(NameStore::Writer &store, HeldSubdivision &sub, PositionsByCode &positions, TEmplData &e,
                 const RowNumbers &n, qint64 emplId)
{
    QStringList codes;
    for (const QString &c : {e.Code, e.AddCode, e.ThirdCode})
        if (!c.isEmpty())
            codes << c;
    const QString listKey = e.ListCode.toLower();
    auto pos = positions.find(listKey);
    if (pos == positions.end())
        pos = positions.insert(listKey, store.positionBases(sub.id, e.ListCode));
    const NameStore::NewPeriod p = newPeriod(e, n, emplId, pos.value(), codes);
    sub.claim();
    const qint64 periodId = store.insertPeriod(p);
    for (const QString &c : codes)
        store.insertBasis(periodId, c);
}

// One row with a work period: the employee found by number or created, the period skipped when the
// subdivision has it already, else stored.
// With EmptyPositionValues::TakeFromPosition the row first takes what it leaves empty from the
// position of its profession (staff: the subdivision's positions, read on the first such row).
void storeRow(NameStore::Writer &store, HeldSubdivision &sub,
              QHash<QString, NameStore::Writer::StoredEmployee> &employees, PositionsByCode &positions, TEmplData &e,
              const RowNumbers &n, EmptyPositionValues empty, std::optional<TPostList> &staff,
              NameLoadResult &result, const ProtocolSink &log)
{
    if (e.Code.isEmpty() && !e.AddCode.isEmpty()) {
        e.Code = e.AddCode;
        e.AddCode.clear();
    }
    QString taken, positionWarning;
    if (empty == EmptyPositionValues::TakeFromPosition)
        taken = takeFromPosition(staffOf(store, sub.id, staff), e, positionWarning);
    const QString key = NameStore::Writer::numberKey(e.InsNum);
    auto found = employees.constFind(key);
    qint64 emplId;
    QString otherName; // the stored name when the file names someone else
    if (found == employees.constEnd()) {
        sub.claim();
        emplId = store.insertEmployee(sub.id, {e.InsNum, e.Surname, e.Name, e.Patronymic, e.PensionDate, e.Address,
                                               e.BirthDate, e.FiredInNextPeriod == QLatin1String("+")});
        employees.insert(key, {emplId, e.Surname, e.Name, e.Patronymic});
    } else {
        emplId = found->id;
        if (!sameName(*found, e))
            otherName = fullName(found->fam, found->nam, found->ot);
        if (store.hasSamePeriod(emplId, e.Start, e.Finish, e.ListCode, e.Code, e.Profession)) {
            log(periodLine(e) + QStringLiteral(" пропущен, так как подобные данные в подразделении уже есть"));
            if (!otherName.isEmpty())
                log(nameWarning(e, otherName));
            ++result.skipped;
            return;
        }
    }
    storePeriod(store, sub, positions, e, n, emplId);
    log(periodLine(e) + QStringLiteral(" загружен") + taken);
    if (!positionWarning.isEmpty())
        log(positionWarning);
    if (!otherName.isEmpty())
        log(nameWarning(e, otherName));
    ++result.stored;
}

} // namespace

namespace {

// The dates and numbers of every row to be stored, converted before anything is written, in the
// order the rows are stored (an employee without a period has none). The first row that cannot be
// stored is named in `error`, and nothing is given back.
std::vector<RowNumbers> convertAll(QList<TNameListOnSubdiv> &subdivs, const QString &year, QString &error)
{
    std::vector<RowNumbers> numbers;
    for (TNameListOnSubdiv &sub : subdivs) {
        for (TEmplData &e : sub.EmplDatas) {
            if (e.NoPeriod) {
                numbers.emplace_back();
                continue;
            }
            try {
                numbers.push_back(convertRow(e, year));
            } catch (const RowError &x) {
                error = periodLine(e) + QStringLiteral(": ") + x.cause;
                return {};
            }
        }
    }
    return numbers;
}

// Every row in one transaction; a row that fails is named in result.error.
void storeAll(QList<TNameListOnSubdiv> &subdivs, const std::vector<RowNumbers> &numbers, const ProtocolSink &log,
              EmptyPositionValues empty, NameLoadResult &result)
{
    size_t next = 0;
    const TEmplData *current = nullptr;
    try {
        DbWriteTransaction transaction;
        {
            const QHash<int, int> held = holdTargets(subdivs);
            NameStore::Writer store;
            for (TNameListOnSubdiv &sub : subdivs) {
                log(QStringLiteral("Подразделение ") + sub.Caption);
                if (sub.EmplDatas.isEmpty())
                    continue;
                HeldSubdivision target{sub.SubdivId, held.value(sub.SubdivId)};
                auto employees = store.employeesByNumber(sub.SubdivId);
                PositionsByCode positions;
                std::optional<TPostList> staff;
                for (TEmplData &e : sub.EmplDatas) {
                    current = &e;
                    const RowNumbers &n = numbers[next++];
                    if (e.NoPeriod)
                        storeEmployeeOnly(store, target, employees, e, result, log);
                    else
                        storeRow(store, target, employees, positions, e, n, empty, staff, result, log);
                }
            }
        }
        current = nullptr;
        transaction.commit();
    } catch (const SomratError &e) {
        result.ok = false;
        result.error = current ? periodLine(*current) + QStringLiteral(": ") + e.message() : e.message();
    }
}

} // namespace

NameLoadResult loadNameLists(QList<TNameListOnSubdiv> &subdivs, const QString &year, const ProtocolSink &log,
                             EmptyPositionValues empty)
{
    NameLoadResult result;
    if (!isReportingYear(year)) {
        result.ok = false;
        result.error = QStringLiteral("Отчетный год указан неверно: ") + year;
        log(result.error);
        return result;
    }
    QString bad;
    const std::vector<RowNumbers> numbers = convertAll(subdivs, year, bad);
    if (!bad.isEmpty()) {
        result.ok = false;
        result.error = bad;
    } else {
        storeAll(subdivs, numbers, log, empty, result);
    }
    if (!result.ok) {
        log(QStringLiteral("Загрузка прервана"));
        log(QStringLiteral("- ") + result.error);
        log(QStringLiteral(
            "- Поименный список не загружен: ни один работник и ни один период не записаны в базу данных"));
        result.stored = 0;
        result.skipped = 0;
    }
    return result;
}
