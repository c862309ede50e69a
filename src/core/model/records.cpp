/*
 * Implements the record types: period dates kept as text and parsed lazily with a per-field cache,
 * period-pair setters that normalise their text, a deep copy of a list with its owned officials,
 * list period texts taken from the periods module, process-wide row ids, and the working-condition
 * class choice read from text.
 */
#include "model/records.h"

#include "app/datetext.h"
#include "app/error.h"
#include "model/periods.h"

#include <atomic>

namespace {
// The cache remembers the last text and its date, so a repeated call with the same text skips
// parsing; a text that cannot be parsed throws SomratError before the cache is touched, so the
// next call tries again. The const date getters below write into their caches through it.
QDate parseCached(const QString &text, auto &cache, const char *errorText)
{
    if (cache.valid && cache.text == text)
        return cache.value;
    QDate value;
    // The empty date mask of an entry field is no date either, not a bad one.
    if (DateText::isEmpty(text)) {
        value = DateText::zeroDate();
    } else {
        auto d = DateText::parse(text);
        if (!d)
            throw SomratError(QString::fromUtf8(errorText));
        value = *d;
    }
    cache.text = text;
    cache.value = value;
    cache.valid = true;
    return value;
}
} // namespace

// The dates are kept as text; fBegAsDate and fEndAsDate parse them back.
TPeriod::TPeriod(const QDate &b, const QDate &e) : fBeg(DateText::format(b)), fEnd(DateText::format(e)) {}

QDate TPeriod::fBegAsDate() const
{
    return parseCached(fBeg, iBeg, "Ошибка при конвертировании строки даты начала периода!");
}

QDate TPeriod::fEndAsDate() const
{
    return parseCached(fEnd, iEnd, "Ошибка при конвертировании строки даты окончания периода!");
}

// Both ends pass through DateText::normalize, so a pair holds normalised text whatever form the
// caller typed; the other three setters do the same.
void TPeriodPairs::setNav1(const QString &b, const QString &e)
{
    nav1beg = DateText::normalize(b);
    nav1end = DateText::normalize(e);
}
void TPeriodPairs::setNav2(const QString &b, const QString &e)
{
    nav2beg = DateText::normalize(b);
    nav2end = DateText::normalize(e);
}
void TPeriodPairs::setOt1(const QString &b, const QString &e)
{
    ot1beg = DateText::normalize(b);
    ot1end = DateText::normalize(e);
}
void TPeriodPairs::setOt2(const QString &b, const QString &e)
{
    ot2beg = DateText::normalize(b);
    ot2end = DateText::normalize(e);
}

QString TSubdivision::getName() const
{
    // For example, num "12", name "Цех" and section "участок" give "12 Цех, участок"; without a
    // section the comma part is left out.
    QString s = num + QLatin1Char(' ') + name;
    if (!sectName.isEmpty())
        s += QStringLiteral(", ") + sectName;
    return s;
}

namespace {
std::unique_ptr<TOfficial> copyOfficial(const std::unique_ptr<TOfficial> &o)
{
    // A null official stays null; otherwise the copy gets its own object, so two lists never share
    // an official.
    return o ? std::make_unique<TOfficial>(*o) : nullptr;
}
} // namespace

// The officials are unique_ptr and cannot be copied member by member, so each goes through
// copyOfficial; every other member is copied as it is. A new member must be added here too.
TTheList::TTheList(const TTheList &other)
    : TPeriodPairs(other), list_id(other.list_id), version(other.version), accPK(other.accPK), date(other.date),
      year(other.year), period(other.period), isProgrTotal(other.isProgrTotal), checkStatus(other.checkStatus),
      listType(other.listType), num(other.num), name(other.name), orgType(other.orgType), discript(other.discript),
      address(other.address), actTypes(other.actTypes), dir(copyOfficial(other.dir)),
      bossOK(copyOfficial(other.bossOK)), bossPK(copyOfficial(other.bossPK)), subdiv(other.subdiv)
{}

TTheList &TTheList::operator=(const TTheList &other)
{
    // The full copy is built before anything is moved in, so if copying throws, this list is left
    // unchanged.
    if (this != &other) {
        TTheList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

QString TTheList::getActivityAsString() const
{
    QString s;
    // Each type is followed by one blank and the result is trimmed, so no blank trails the last
    // type.
    for (const QString &a : actTypes)
        s += a + QLatin1Char(' ');
    return s.trimmed();
}

int TTheList::getPosCount() const
{
    int n = 0;
    for (const auto &s : subdiv)
        n += int(s.pos.size());
    return n;
}

int TTheList::getEmplCount() const
{
    int n = 0;
    for (const auto &s : subdiv)
        n += int(s.empl.size());
    return n;
}

// Uses the list's own rule, including the year 2010 that counts half-years.
TPeriod TTheList::getPeriod() const
{
    return ListPeriodRange(year, period, isProgrTotal);
}

QString TTheList::getPeriodInStr() const
{
    QString s = PeriodName(period);
    // The range is added only when the year is a whole number; for example, year "2023", code 6
    // and no progressive total add a range from 1 April to 30 June.
    if (auto r = ReportingPeriodRange(year, period, isProgrTotal); r && !r->fBeg.isEmpty())
        s += QStringLiteral(" (с ") + r->fBeg + QStringLiteral(" по ") + r->fEnd + QLatin1Char(')');
    return s;
}

namespace {
int nextRowId()
{
    // Ids start at 1 and are unique within the running process across threads; they are not stored
    // anywhere.
    static std::atomic<int> counter{0};
    return ++counter;
}

// Splits at ';' and blanks; a part in double quotes stays whole. An empty text is one empty item.
QStringList splitUtItems(const QString &ut)
{
    QStringList items;
    if (ut.isEmpty())
        return {QString()};
    QString cur;
    bool inQuotes = false;
    bool any = false;
    // Traced examples: "3.1;2" gives "3.1" and "2"; "a;;b" gives "a" and "b", since an empty part
    // between separators is dropped; "\"\"" gives one empty item, because a quote alone marks the
    // item as present; a text of blanks gives no items at all.
    for (QChar ch : ut) {
        if (ch == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            any = true;
            continue;
        }
        if (!inQuotes && (ch == QLatin1Char(';') || ch.isSpace())) {
            if (any || !cur.isEmpty())
                items << cur;
            cur.clear();
            any = false;
            continue;
        }
        cur += ch;
        any = true;
    }
    if (any || !cur.isEmpty())
        items << cur;
    return items;
}
} // namespace

// Each new object gets a fresh rowId; clone copies rowId as well, so a clone carries the same row
// id as its source.
TDBData::TDBData() : rowId(nextRowId()) {}

void TDBData::clone(TDBData &dest) const
{
    dest.privbasis_id = privbasis_id;
    dest.id = id;
    dest.SelectedUT = SelectedUT;
    dest.period_id = period_id;
    dest.rowType = rowType;
    dest.rowId = rowId;
}

void TDBData::setSelectedUT(const QString &ut)
{
    const QStringList items = splitUtItems(ut);
    // The flags are rebuilt with one per entry of kUtClasses, and an item that matches no class
    // (ignoring case) sets nothing.
    SelectedUT = QList<bool>(kUtClasses.size(), false);
    for (int i = 0; i < kUtClasses.size(); ++i)
        for (const QString &item : items)
            if (item.compare(kUtClasses[i], Qt::CaseInsensitive) == 0)
                SelectedUT[i] = true;
}

void TDBData::clearSelectedUT()
{
    // Unlike setSelectedUT, this keeps the current number of flags and only resets them.
    for (auto &f : SelectedUT)
        f = false;
}
