/*
 * Holds the wizard as a flat pageList of TMPage pointers in display order, owned by fPages, with
 * tree links on each subdivision page (pAct, pPosition, pPosArray, pNameList, pNameListArray) and
 * a parent on each child page. A move forward first checks the current page through fieldProblems,
 * then stores it in onHide (list, organisation, subdivision, position or employee, each write
 * through WizardStore), and may then create and insert the next page of the subdivision's
 * sequence. Moves back and jumps through the tree ask before unfinished input is dropped. Deleting
 * a page deletes its stored record first, after a confirmation, and then removes the page from
 * both pageList and fPages.
 */
#include "wizard/wizard.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/helpers.h"
#include "checks/xmltest.h"
#include "db/cardstore.h"
#include "db/liststore.h"
#include "db/subdivstore.h"
#include "formats/listxml/exportprotocol.h"
#include "formats/listxml/listsaver.h"
#include "model/basisrules.h"
#include "model/periods.h"

#include <QDir>

#include <algorithm>

namespace {

// Only ASCII digits are kept: "123-456 789" gives "123456789", and digits of other scripts are
// dropped.
QString digitsOf(const QString &text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

// Text of spaces only counts as empty.
bool filled(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// "XXX-XXX-XXXXXX" from the twelve digits of the registration number.
QString regNumText(const QString &digits)
{
    // For example "123456789012" gives "123-456-789012". hideOrg calls this before validity is
    // known, and then a shorter digit string just gives shorter parts.
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 3) + QLatin1Char('-') + digits.mid(6);
}

// "NNN-NNN-NNN NN" from the eleven digits of the insurance number.
QString snilsText(const QString &digits)
{
    // For example "12345678901" gives "123-456-789 01".
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 3) + QLatin1Char('-') + digits.mid(6, 3) +
           QLatin1Char(' ') + digits.mid(9);
}

// Creates the official on first use. Only the name, post and phone are copied, so other members of
// an existing official, such as the off_id that cancel reads, are kept.
void takeOfficial(std::unique_ptr<TOfficial> &o, const TOfficial &fields)
{
    if (!o)
        o = std::make_unique<TOfficial>();
    o->fio = fields.fio;
    o->post = fields.post;
    o->phone = fields.phone;
}

// Removes every element equal to value; nothing happens when it is absent.
template <class T> void eraseValue(std::vector<T> &v, const T &value)
{
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

} // namespace

// Builds the fixed pages (list, organisation, activity, the first subdivision, print, save,
// ready). Position and employee pages and further subdivisions are inserted into pageList later,
// as the user reaches them.
TOrgMasterModel::TOrgMasterModel(Ui &ui, WizardOptions options) : fUi(ui), fOptions(std::move(options))
{
    auto list = std::make_unique<TMPage>(PageKind::List, QStringLiteral("1. Перечень"), 1);
    // The reporting year is offered around the year whose list is due: before June the lists of the
    // past year are still being made.
    const int y = fOptions.today.year() - (fOptions.today.month() < 6 ? 1 : 0);
    list->list.years = {y - 1, y, y + 1};
    // Index 2 preselects the last of the three years, y + 1.
    list->list.yearIndex = 2;
    list->enabled = true;
    auto orgPage = std::make_unique<TMPage>(PageKind::Org, QStringLiteral("2. Предприятие"), 2);
    orgPage->enabled = true;
    auto act = std::make_unique<TMPage>(PageKind::OrgAct, QStringLiteral("3. Деятельность"), 3);
    act->act.filllstAll(fOptions.choices.activities);
    addPage(std::move(list));
    addPage(std::move(orgPage));
    addPage(std::move(act));
    newSubdivPage(1);
    addPage(std::make_unique<TMPage>(PageKind::Print, QStringLiteral("5. Печать перечня"), 10));
    addPage(std::make_unique<TMPage>(PageKind::Save, QStringLiteral("6. Сохранение в xml"), 11));
    addPage(std::make_unique<TMPage>(PageKind::Ready, QStringLiteral("Готово!"), 12));
    // pageList starts in construction order. Every later page is inserted at its own place, never
    // appended here.
    for (const auto &p : fPages)
        pageList.push_back(p.get());
    // -1 means no list is stored yet. hideOrg, hideOrgAct and hideSubdiv store nothing while it
    // stays so, and cancel has nothing to delete.
    org.list_id = -1;
}

TOrgMasterModel::~TOrgMasterModel() = default;

// Takes ownership only. The page is not in pageList until the caller inserts it, and until then
// indexOf gives -1 for it.
TMPage *TOrgMasterModel::addPage(std::unique_ptr<TMPage> page)
{
    fPages.push_back(std::move(page));
    return fPages.back().get();
}

TMPage *TOrgMasterModel::newSubdivPage(int n)
{
    // The first subdivision page reads "4. Подразделения" and later ones "4.n Новое
    // подразделение". hideSubdiv renames both with subdivText once the subdivision has a name.
    auto p = std::make_unique<TMPage>(PageKind::Subdiv,
                                      n == 1 ? QStringLiteral("4. Подразделения")
                                             : QStringLiteral("4.") + QString::number(n) +
                                                   QStringLiteral(" Новое подразделение"),
                                      4);
    p->subdivNumber = n;
    return addPage(std::move(p));
}

QString TOrgMasterModel::subdivText(int n, const QString &name)
{
    return QStringLiteral("4.") + QString::number(n) + QLatin1Char(' ') + name;
}

// A linear search over the display order; -1 for a page not in pageList.
int TOrgMasterModel::indexOf(const TMPage *page) const
{
    const auto it = std::find(pageList.begin(), pageList.end(), page);
    return it == pageList.end() ? -1 : int(it - pageList.begin());
}

// The first page of that kind in display order, or nullptr.
TMPage *TOrgMasterModel::pageOf(PageKind kind) const
{
    for (TMPage *p : pageList)
        if (p->kind == kind)
            return p;
    return nullptr;
}

// The pages without a parent, in display order: the fixed pages and the subdivision pages.
std::vector<TMPage *> TOrgMasterModel::roots() const
{
    std::vector<TMPage *> r;
    for (TMPage *p : pageList)
        if (!p->parent)
            r.push_back(p);
    return r;
}

// The direct children of a page in display order. A subdivision's activity, intro, position,
// question and employee pages all have it as parent.
std::vector<TMPage *> TOrgMasterModel::children(const TMPage *page) const
{
    std::vector<TMPage *> r;
    for (TMPage *p : pageList)
        if (p->parent == page)
            r.push_back(p);
    return r;
}

// A subdivision page is its own subdivision; any other page yields its parent.
TMPage *TOrgMasterModel::subdivOf(const TMPage *page) const
{
    if (!page)
        return nullptr;
    if (page->kind == PageKind::Subdiv)
        return const_cast<TMPage *>(page);
    return page->parent;
}

TPeriod TOrgMasterModel::reportingPeriod() const
{
    // The range the subdivision editor checks against: a year list covers the fourth quarter, or
    // the whole year when it is kept as a running total.
    return ReportingPeriodRange(org.year, org.period, org.isProgrTotal)
        .value_or(ListPeriodRange(org.year, org.period, org.isProgrTotal));
}

// Reads the choices on the list page itself, not org, which hideList fills only when the page is
// left. years.value gives 0 for an index out of range.
QString TOrgMasterModel::listPeriodCaption(const TMPage &page) const
{
    const auto &l = page.list;
    return ReportingPeriodCaption(QString::number(l.years.value(l.yearIndex)), PeriodCodeByIndex(l.periodIndex),
                                  l.progressive);
}

// ---- validity ------------------------------------------------------------------------------------

namespace {

using Problems = QHash<QString, FieldProblem>;

// Records a missing value (flag true), and only when ok is false, so need(p, true, …) records
// nothing.
void need(Problems &p, bool ok, const char *field, const QString &reason)
{
    if (!ok)
        p.insert(QLatin1String(field), {reason, true});
}

// Records a value that is present but wrong (flag false). QHash::insert replaces an earlier
// problem of the same field, so the later call wins.
void wrong(Problems &p, const char *field, const QString &reason)
{
    p.insert(QLatin1String(field), {reason, false});
}

const QString kBadDate = QStringLiteral("Неверная дата: укажите день, месяц и год в виде ДД.ММ.ГГГГ");

// A date field: required ones must hold a date, optional ones may stay empty; a half-typed or
// impossible date is never stored.
void dateField(Problems &p, const QString &text, const char *field, bool required, const QString &missing)
{
    // need gets !required as ok, so an empty optional date records nothing and an empty required
    // one records the missing reason.
    if (DateText::isEmpty(text)) {
        need(p, !required, field, missing);
        return;
    }
    if (!DateText::isValid(text))
        wrong(p, field, kBadDate);
}

// The registration number is checked by its digit count, so typed separators do not matter. No
// digits is a missing value; any count other than 12 is a wrong one.
void orgProblems(Problems &p, const TMPage::OrgFields &o, const QStringList &orgTypes)
{
    const int regDigits = int(digitsOf(o.regNum).size());
    if (regDigits == 0)
        need(p, false, "regNum", QStringLiteral("Укажите регистрационный номер: 12 цифр"));
    else if (regDigits != 12)
        wrong(p, "regNum", QStringLiteral("Регистрационный номер должен содержать 12 цифр"));
    need(p, filled(o.name), "name", QStringLiteral("Укажите наименование организации"));
    // The type must be one of the classifier's types; free text is refused. bossPK is copied by
    // hideOrg but not checked here.
    need(p, !o.orgType.isEmpty() && orgTypes.contains(o.orgType), "orgType",
         QStringLiteral("Выберите тип предприятия из списка"));
    need(p, filled(o.dir.fio), "dir", QStringLiteral("Укажите ФИО руководителя"));
    // The list card demands both phones before the list may be written to the file.
    need(p, filled(o.dir.phone), "dirPhone", QStringLiteral("Укажите телефон руководителя"));
    need(p, filled(o.bossOK.fio), "bossOK", QStringLiteral("Укажите ФИО начальника отдела кадров"));
    need(p, filled(o.bossOK.phone), "bossOKPhone", QStringLiteral("Укажите телефон начальника отдела кадров"));
}

// The production and section names are demanded only while their boxes are ticked.
void subdivProblems(Problems &p, const TMPage::SubdivFields &s)
{
    need(p, filled(s.num), "num", QStringLiteral("Укажите номер подразделения"));
    need(p, filled(s.name), "name", QStringLiteral("Укажите наименование подразделения"));
    need(p, !s.manuf || filled(s.manufName), "manufName", QStringLiteral("Укажите наименование производства"));
    need(p, !s.sect || filled(s.sectName), "sectName", QStringLiteral("Укажите наименование участка"));
}

// Empty text is false, and so is any non-ASCII digit, a point or a space.
bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// The checks on the insurance number run in order (none, count, check number), so only the first
// failing one is reported.
void employeeProblems(Problems &p, const TMPage::EmployeeFields &e)
{
    const QString d = digitsOf(e.num);
    if (d.isEmpty())
        need(p, false, "num", QStringLiteral("Укажите страховой номер: 11 цифр"));
    else if (d.size() != 11)
        wrong(p, "num", QStringLiteral("Страховой номер должен содержать 11 цифр"));
    else if (!IsValidSnils(d))
        wrong(p, "num", QStringLiteral("Неверное контрольное число страхового номера"));
    need(p, filled(e.fam), "fam", QStringLiteral("Укажите фамилию"));
    need(p, filled(e.nam), "nam", QStringLiteral("Укажите имя"));
    // Ticking "нет отчества" replaces the patronymic; setNoPatronymic also clears it.
    need(p, e.noOt || filled(e.ot), "ot", QStringLiteral("Укажите отчество или отметьте «нет отчества»"));
    dateField(p, e.pensionDate, "pensionDate", false, QString());
}

} // namespace

// A problem of position pages, kept as a member because the class check needs fPositionPage and
// the options.
void TOrgMasterModel::positionProblems(QHash<QString, FieldProblem> &p, const TMPage &page) const
{
    const auto &f = page.pos;
    need(p, filled(f.proff), "proff", QStringLiteral("Укажите профессию по штатному расписанию"));
    // Counts must be numbers: anything else could not be stored.
    const QString total = f.total.trimmed(), fact = f.fact.trimmed();
    // The staff count may be fractional (NumberText::parse), while the actual count below must be
    // whole digits: "2.5" passes here but fails there.
    if (total.isEmpty())
        need(p, false, "total", QStringLiteral("Укажите численность по штатному расписанию"));
    else if (!NumberText::parse(total))
        wrong(p, "total", QStringLiteral("Численность должна быть числом, например 2 или 2.5"));
    if (fact.isEmpty())
        need(p, false, "fact", QStringLiteral("Укажите фактическую численность"));
    else if (!allDigits(fact))
        wrong(p, "fact", QStringLiteral("Фактическая численность должна быть целым числом"));
    need(p, filled(f.docs), "docs", QStringLiteral("Перечислите документы, подтверждающие льготный характер работы"));
    dateField(p, f.period.fBeg, "begDate", true, QStringLiteral("Укажите дату ввода в штатное расписание"));
    // An end date is optional, but a half-typed one is no date and would be stored as text.
    dateField(p, f.period.fEnd, "endDate", false, QString());
    const auto beg = DateText::parse(f.period.fBeg), end = DateText::parse(f.period.fEnd);
    // Both dates must parse before their order is checked.
    if (beg && end && *end < *beg)
        wrong(p, "endDate", QStringLiteral("Дата вывода не может быть раньше даты ввода в штатное расписание"));
    const QStringList &bases = fOptions.choices.position.bases;
    bool anyBasis = false;
    // Empty slots are skipped. The first basis missing from the classifier stops the loop with its
    // reason.
    for (const QString &b : f.basis) {
        if (b.isEmpty())
            continue;
        if (!bases.contains(b)) {
            wrong(p, "basis", QStringLiteral("Основания льготы «") + b + QStringLiteral("» нет в классификаторе"));
            break;
        }
        anyBasis = true;
    }
    // The "at least one" reason is added only when no classifier error was recorded, since the
    // insert would replace that reason.
    if (!p.contains(QStringLiteral("basis")))
        need(p, anyBasis, "basis", QStringLiteral("Укажите хотя бы одно основание льготы"));
    // Three cases, in this order: no code, a code found in neither list, and a code from the other
    // list. For example the basis "27-1" alone with a code beginning "2" fails the third check.
    if (basesNeedListCode(f.basis)) {
        if (f.list12.isEmpty())
            need(p, false, "list12", QStringLiteral("С основанием 27-1 или 27-2 укажите позицию списка № 1 или 2"));
        else if (!fOptions.choices.position.list12.contains(f.list12))
            wrong(p, "list12", QStringLiteral("Позиции «") + f.list12 + QStringLiteral("» нет в списках № 1 и 2"));
        else if (!listCodesForBases(f.basis, fOptions.choices.position).contains(f.list12))
            wrong(p, "list12", QStringLiteral("Позиция «") + f.list12 +
                                   QStringLiteral("» из другого списка, чем требуют основания льготы"));
    }
    // classEnabled means the position carries the tariff mark.
    if (TPositionPage::classEnabled(page)) {
        // With the additional tariff the file names the class and the date of the special assessment
        // that set it; without them the check warns about every position and period.
        if (f.utClass.isEmpty())
            need(p, false, "utClass",
                 QStringLiteral("С дополнительным тарифом укажите класс условий труда по специальной оценке"));
        else if (!fPositionPage.classes(page).contains(f.utClass))
            wrong(p, "utClass", QStringLiteral("Класса «") + f.utClass + QStringLiteral("» нет в списке"));
        dateField(p, f.specDate, "specDate", true, QStringLiteral("Укажите дату специальной оценки условий труда"));
    }
}

// An empty result means the page is valid; pages without fields never have problems.
QHash<QString, FieldProblem> TOrgMasterModel::fieldProblems(const TMPage &page) const
{
    Problems p;
    switch (page.kind) {
    case PageKind::List:
        // The list date is checked only when another date than today was chosen.
        if (page.list.otherDate)
            dateField(p, page.list.date, "date", true, QStringLiteral("Укажите дату Перечня в виде ДД.ММ.ГГГГ"));
        break;
    case PageKind::Org: orgProblems(p, page.org, fOptions.choices.orgTypes); break;
    case PageKind::OrgAct:
    case PageKind::SubdivAct:
        need(p, !page.act.getlstSelected().isEmpty(), "acts", QStringLiteral("Выберите хотя бы один вид деятельности"));
        break;
    case PageKind::Subdiv: subdivProblems(p, page.subdiv); break;
    case PageKind::Position: positionProblems(p, page); break;
    case PageKind::Employee: employeeProblems(p, page.empl); break;
    case PageKind::PosIntro:
    case PageKind::NameListQuestion:
    case PageKind::Print:
    case PageKind::Save:
    case PageKind::Ready: break;
    }
    return p;
}

// Only the field names, for the red labels; the reasons are dropped.
QSet<QString> TOrgMasterModel::invalidFields(const TMPage &page) const
{
    const Problems p = fieldProblems(page);
    return QSet<QString>(p.keyBegin(), p.keyEnd());
}

// A valid page loses nothing, because leaving it stores it. An invalid position or employee page
// loses input only when some field holds something. Other kinds never ask here, so hideList itself
// refuses an invalid list page.
bool TOrgMasterModel::losesInput(const TMPage &page) const
{
    if (pageValid(page))
        return false;
    if (page.kind == PageKind::Position) {
        const auto &f = page.pos;
        bool typed = false;
        for (const QString &t : {f.proff, f.okpdtr, f.discr, f.total, f.fact, f.docs, f.list12, f.utClass})
            typed = typed || filled(t);
        for (const QString &b : f.basis)
            typed = typed || filled(b);
        for (const QString &d : {f.period.fBeg, f.period.fEnd, f.specDate})
            typed = typed || !DateText::isEmpty(d);
        return typed;
    }
    if (page.kind == PageKind::Employee) {
        const auto &e = page.empl;
        // The number counts only by its digits, so separators alone do not count as typed.
        return filled(digitsOf(e.num)) || filled(e.fam) || filled(e.nam) || filled(e.ot) ||
               !DateText::isEmpty(e.pensionDate);
    }
    return false;
}

bool TOrgMasterModel::pageValid(const TMPage &page) const
{
    return invalidFields(page).isEmpty();
}

bool TOrgMasterModel::nextEnabled() const
{
    // closeVisible blocks the move whatever the page holds.
    if (closeVisible())
        return false;
    const TMPage &p = *current();
    if (!pageValid(p))
        return false;
    // An employee page needs a valid form and at least one stored work period; page.periods is
    // reloaded in onShow.
    if (p.kind == PageKind::Employee)
        return !p.periods.isEmpty();
    return true;
}

// Only position and employee pages can add a page after themselves, under the same rules as
// nextEnabled without the closeVisible check.
bool TOrgMasterModel::addEnabled() const
{
    const TMPage &p = *current();
    if (p.kind == PageKind::Position)
        return pageValid(p);
    if (p.kind == PageKind::Employee)
        return pageValid(p) && !p.periods.isEmpty();
    return false;
}

// The period editor opens only for a valid employee page; preparePeriodEditor stores it first.
bool TOrgMasterModel::periodsEnabled() const
{
    const TMPage &p = *current();
    return p.kind == PageKind::Employee && pageValid(p);
}

// ---- moving --------------------------------------------------------------------------------------

bool TOrgMasterModel::next()
{
    // The index moves before switchPage, which points it back at the left page until leaving
    // succeeds.
    if (!nextEnabled())
        return false;
    TMPage *from = current();
    prevPageIndex = currPageIndex;
    ++currPageIndex;
    return switchPage(from, true);
}

bool TOrgMasterModel::back()
{
    // The first page has nothing before it.
    if (currPageIndex == 0)
        return false;
    TMPage *from = current();
    prevPageIndex = currPageIndex;
    --currPageIndex;
    return switchPage(from, false);
}

bool TOrgMasterModel::select(TMPage *page)
{
    const int i = indexOf(page);
    // Pages not reached yet stay disabled and cannot be jumped to.
    if (i < 0 || !page->enabled)
        return false;
    // Choosing the page already shown stores nothing.
    if (page == current())
        return true;
    TMPage *from = current();
    prevPageIndex = currPageIndex;
    currPageIndex = i;
    // A jump through the tree adds no pages: the pages behind a reached page exist already.
    return switchPage(from, false);
}

// Forward moves come here only through nextEnabled or a stored page, so only other moves can lose
// input.
bool TOrgMasterModel::mayLeave(const TMPage &page, bool forward)
{
    // Forward moves need a valid page; going back or through the tree from a page that cannot be
    // stored would drop what was typed on it without a word.
    if (forward || !losesInput(page))
        return true;
    return fUi.confirmYesNo(QStringLiteral("Данные этой страницы не полны и не будут сохранены. Продолжить?"));
}

// currPageIndex points back at the left page while mayLeave and onHide run. A refusal or an error
// returns with it still there, so the move is cancelled and the left page stays current.
bool TOrgMasterModel::switchPage(TMPage *from, bool forward)
{
    const int target = currPageIndex;
    currPageIndex = indexOf(from);
    if (!mayLeave(*from, forward))
        return false;
    const QString err = onHide(*from, forward);
    if (!err.isEmpty()) {
        fUi.error(err);
        return false;
    }
    // Only now does the move take effect; the page-creating cases below read this target index.
    currPageIndex = target;
    // At most one page is created, by the first case that matches: the subdivision's activity
    // page, the positions intro, the first position after the intro, the name-list question after
    // a subdivision's last position, and the first employee when the question was answered yes.
    if (forward) {
        TMPage *s = subdivOf(from);
        TMPage *created = nullptr;
        // The activity page is made once, and only when the organisation has more than one
        // activity type; with one type hideSubdiv assigns it directly.
        if (from->kind == PageKind::Subdiv && !from->pAct && org.actTypes.size() > 1) {
            auto p = std::make_unique<TMPage>(PageKind::SubdivAct, QStringLiteral("Деятельность"), 5);
            p->parent = from;
            p->act.filllstAll(org.actTypes);
            created = from->pAct = addPage(std::move(p));
        } else if (s && !s->pPosition) {
            auto p = std::make_unique<TMPage>(PageKind::PosIntro, QStringLiteral("Позиции штатного расписания"), 6);
            p->parent = s;
            created = s->pPosition = addPage(std::move(p));
        } else if (from->kind == PageKind::PosIntro && s->pPosArray.empty()) {
            // Only the first position comes this way; later ones come from addProffesion.
            created = newChildPage(PageKind::Position, s, nullptr);
        } else if (from->kind == PageKind::Position &&
                   (currPageIndex >= int(pageList.size()) || pageList[size_t(currPageIndex)]->kind != PageKind::Position) &&
                   !s->pNameList) {
            // A position followed by a page of another kind, or by the end of the list, is the
            // last one, so the question comes right after it.
            auto p = std::make_unique<TMPage>(PageKind::NameListQuestion, QStringLiteral("Поименный список работников"),
                                              8);
            p->parent = s;
            created = s->pNameList = addPage(std::move(p));
        } else if (from->kind == PageKind::NameListQuestion && s->pNameListArray.empty() && from->fillNameList) {
            // Later employees come from addEmpl.
            created = newChildPage(PageKind::Employee, s, nullptr);
        }
        if (created) {
            // The new page takes the target index, so it is the page shown next.
            pageList.insert(pageList.begin() + currPageIndex, created);
        } else if (s && ((from->kind == PageKind::NameListQuestion && !from->fillNameList && s->pNameListArray.empty()) ||
                         (from->kind == PageKind::Employee && !s->pNameListArray.empty() &&
                          s->pNameListArray.back() == from))) {
            // With no page created, the subdivision is finished either by answering no to the name
            // list or by leaving its last employee. The result is ignored; askAnotherSubdivision
            // sets currPageIndex itself.
            askAnotherSubdivision(from, s);
        }
    }
    TMPage *page = current();
    // A shown page becomes enabled, so the tree lets the user jump back to it later.
    page->enabled = true;
    onShow(*page);
    return true;
}

bool TOrgMasterModel::askAnotherSubdivision(TMPage *from, TMPage *subdiv)
{
    const std::vector<TMPage *> r = roots();
    const auto it = std::find(r.begin(), r.end(), subdiv);
    // currPageIndex already points at the next page, so the move goes there unchanged.
    if (it != r.end() && it + 1 != r.end() && (*(it + 1))->kind == PageKind::Subdiv)
        return false; // the next subdivision exists already: go on to it
    if (fUi.confirmYesNo(QStringLiteral("Теперь Вы можете вводить данные о следующем подразделении.\n\rДобавить "
                                        "в перечень еще одно подразделение?"))) {
        // The new subdivision gets the next number, which newSubdivPage puts into its caption.
        ++currSubdivIndex;
        TMPage *p = newSubdivPage(currSubdivIndex);
        p->enabled = true;
        // The new subdivision page goes right after the page being left.
        currPageIndex = indexOf(from) + 1;
        pageList.insert(pageList.begin() + currPageIndex, p);
        return true;
    }
    // Answering no jumps past the remaining pages to printing.
    currPageIndex = indexOf(pageOf(PageKind::Print));
    return false;
}

// The page goes into the subdivision's position or employee array right after `after`, or at the
// end when `after` is null or not in the array, so the array follows the display order. The caller
// inserts it into pageList.
TMPage *TOrgMasterModel::newChildPage(PageKind kind, TMPage *subdiv, TMPage *after)
{
    const bool position = kind == PageKind::Position;
    auto p = std::make_unique<TMPage>(kind, position ? QStringLiteral("Новая профессия") : QStringLiteral("Новый работник"),
                                      position ? 7 : 9);
    p->parent = subdiv;
    TMPage *page = addPage(std::move(p));
    auto &a = position ? subdiv->pPosArray : subdiv->pNameListArray;
    const auto it = std::find(a.begin(), a.end(), after);
    a.insert(it == a.end() ? a.end() : it + 1, page);
    return page;
}

// The current page must be of the kind added and valid (with a period, for an employee). mayLeave
// is not needed, since a valid page loses nothing.
bool TOrgMasterModel::addAfterCurrent(PageKind kind)
{
    TMPage *from = current();
    if (from->kind != kind || !addEnabled())
        return false;
    prevPageIndex = currPageIndex;
    // The current page is stored first; the new page comes only when it could be.
    const QString err = onHide(*from, true);
    if (!err.isEmpty()) {
        fUi.error(err);
        return false;
    }
    // The new page follows the current one both in the subdivision's array and in pageList.
    TMPage *p = newChildPage(kind, from->parent, from);
    currPageIndex = indexOf(from) + 1;
    pageList.insert(pageList.begin() + currPageIndex, p);
    p->enabled = true;
    onShow(*p);
    return true;
}

bool TOrgMasterModel::addProffesion()
{
    return addAfterCurrent(PageKind::Position);
}

bool TOrgMasterModel::addEmpl()
{
    return addAfterCurrent(PageKind::Employee);
}

// A stored record is deleted only when the page was left once (posCreated) and has a key. A page
// never stored is removed without a question.
bool TOrgMasterModel::delProffesion()
{
    TMPage *page = current();
    if (page->kind != PageKind::Position)
        return false;
    if (page->posCreated && page->posRec.position_id != -1) {
        if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить запись о професии ") +
                                 page->posRec.proff + QLatin1Char('?')))
            return false;
        try {
            // The delete runs inside writeSubdivision, like every write of the subdivision's
            // contents, so the version of the subdivision record is claimed.
            WizardStore::writeSubdivision(page->parent->subdivRec,
                                          [&] { WizardStore::deletePosition(page->posRec.position_id); });
        } catch (const SomratError &e) {
            fUi.error(e.message());
            return false;
        }
    }
    // On a failed delete the function has already returned and the page stays.
    removePage(page);
    return true;
}

bool TOrgMasterModel::delEmpl()
{
    TMPage *page = current();
    if (page->kind != PageKind::Employee)
        return false;
    // As with positions, only a stored employee needs the confirmation and the database delete.
    if (page->emplCreated && page->emplRec.empl_id != -1) {
        const TEmployee &e = page->emplRec;
        if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить запись о работнике (") + e.fam +
                                 QLatin1Char(' ') + e.nam + QLatin1Char(' ') + e.ot + QStringLiteral(")?")))
            return false;
        try {
            WizardStore::writeSubdivision(page->parent->subdivRec, [&] { WizardStore::deleteEmployee(e.empl_id); });
        } catch (const SomratError &e) {
            fUi.error(e.message());
            return false;
        }
    }
    removePage(page);
    return true;
}

bool TOrgMasterModel::delSubdivEnabled() const
{
    if (current()->kind != PageKind::Subdiv)
        return false;
    // At least two subdivision pages must exist, so the last one can never be deleted.
    return std::count_if(pageList.begin(), pageList.end(), [](const TMPage *p) { return p->kind == PageKind::Subdiv; }) >
           1;
}

bool TOrgMasterModel::delSubdiv()
{
    if (!delSubdivEnabled())
        return false;
    TMPage *page = current();
    const TSubdivision &s = page->subdivRec;
    // Only a stored subdivision is deleted from the database, after a confirmation.
    if (page->subdivCreated && s.subdiv_id != -1) {
        if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить подразделение ") + s.getName() +
                                 QStringLiteral(" вместе с его профессиями и работниками?")))
            return false;
        try {
            WizardStore::deleteSubdivision(s);
        } catch (const SomratError &e) {
            fUi.error(e.message());
            return false;
        }
    }
    // The children are collected before anything is erased; the subdivision page goes last.
    std::vector<TMPage *> gone = children(page);
    gone.push_back(page);
    for (TMPage *p : gone) {
        // indexOf is recomputed for each page, because every erase shifts the indexes after it.
        pageList.erase(pageList.begin() + indexOf(p));
        fPages.erase(std::remove_if(fPages.begin(), fPages.end(), [p](const auto &o) { return o.get() == p; }),
                     fPages.end());
    }
    // The subdivision was the one added by mistake after the last: the list goes on to printing.
    currPageIndex = prevPageIndex = indexOf(pageOf(PageKind::Print));
    // Printing becomes reachable and is shown.
    current()->enabled = true;
    onShow(*current());
    return true;
}

// Takes the page out of its subdivision's arrays and pageList, shows the page before it, and
// destroys it.
void TOrgMasterModel::removePage(TMPage *page)
{
    const int i = indexOf(page);
    TMPage *s = page->parent;
    // A page sits in only one of the two arrays; erasing from both needs no test of its kind.
    eraseValue(s->pPosArray, page);
    eraseValue(s->pNameListArray, page);
    pageList.erase(pageList.begin() + i);
    // The page before the removed one becomes current; index 0 stays 0.
    currPageIndex = std::max(0, i - 1);
    prevPageIndex = currPageIndex;
    // Erasing the owning pointer destroys the page, so `page` must not be used after this line.
    fPages.erase(std::remove_if(fPages.begin(), fPages.end(), [page](const auto &p) { return p.get() == page; }),
                 fPages.end());
    onShow(*current());
}

// ---- leaving and showing pages -------------------------------------------------------------------

QString TOrgMasterModel::onHide(TMPage &page, bool forward)
{
    // A SomratError from any store call becomes the returned message. An empty string lets the
    // move go on.
    try {
        switch (page.kind) {
        case PageKind::List: return hideList(page);
        case PageKind::Org: return hideOrg(page, forward);
        case PageKind::OrgAct: return hideOrgAct(page);
        case PageKind::Subdiv: return hideSubdiv(page, forward);
        case PageKind::SubdivAct: return hideSubdivAct(page);
        case PageKind::Position: return hidePosition(page);
        case PageKind::Employee: return hideEmployee(page, forward);
        case PageKind::PosIntro:
        case PageKind::NameListQuestion:
        case PageKind::Print:
        case PageKind::Save:
        case PageKind::Ready: break;
        }
    } catch (const SomratError &e) {
        return e.message();
    }
    return {};
}

void TOrgMasterModel::onShow(TMPage &page)
{
    // Periods are reloaded from the database on each showing, so those written in the period
    // editor appear and nextEnabled sees them.
    if (page.kind == PageKind::Employee) {
        refreshPeriods(page);
    } else if (page.kind == PageKind::SubdivAct) {
        // The subdivision chooses among the organisation's types as they stand now.
        const QStringList chosen = page.act.getlstSelected();
        // The activity list is refilled from the organisation's current types, and earlier choices
        // are kept only where they still exist.
        page.act.filllstAll(org.actTypes);
        for (const QString &a : chosen)
            page.act.selectActivity(a);
    }
}

// losesInput never asks for a list page, so an invalid date is refused here, in every direction.
QString TOrgMasterModel::hideList(TMPage &page)
{
    const auto &l = page.list;
    if (l.otherDate && !DateText::isValid(l.date))
        return QStringLiteral("Укажите дату Перечня в виде ДД.ММ.ГГГГ");
    // The parsed date is used only after isValid accepted the text; without another date the list
    // takes today's.
    org.date = l.otherDate ? DateText::format(*DateText::parse(l.date)) : DateText::format(fOptions.today);
    org.listType = l.firstTime ? QStringLiteral("ИСХОДНЫЙ") : QStringLiteral("КОРРЕКТИРУЮЩИЙ");
    org.year = QString::number(l.years.value(l.yearIndex));
    org.period = PeriodCodeByIndex(l.periodIndex);
    org.isProgrTotal = l.progressive;
    // The list is written on every leave, in either direction.
    WizardStore::writeList(org, [&] { saveListData(org); });
    return {};
}

QString TOrgMasterModel::hideOrg(TMPage &page, bool forward)
{
    const auto &o = page.org;
    // The fields go into org even when invalid, so going back and forth keeps what was typed.
    // Storing needs a valid page and a stored list.
    org.num = regNumText(digitsOf(o.regNum));
    org.name = o.name;
    org.orgType = o.orgType;
    takeOfficial(org.dir, o.dir);
    takeOfficial(org.bossOK, o.bossOK);
    takeOfficial(org.bossPK, o.bossPK);
    if (!pageValid(page) || org.list_id == -1)
        return {};
    // Two lists of one organisation for one period could not be told apart: the card refuses
    // them, and so does the wizard. Going back to change the year or period stays possible. The
    // look-up and the write are one step under the list's lock, so two operators entering the same
    // organisation at once on a server cannot both store it.
    bool taken = false;
    WizardStore::writeList(org, [&] {
        lockListIdentity(org.num, org.year);
        // The lock, the look-up and the save run inside the same writeList call, and the
        // organisation is saved only when no other list was found.
        taken = findList(org.num, org.year.toInt(), org.period, org.list_id) != -1;
        if (!taken)
            saveOrgData(org);
    });
    // Backward moves get no error, so the list page stays reachable to change the year or period;
    // nothing was saved either way.
    if (taken && forward)
        return QStringLiteral("В базе данных уже есть Перечень для организации ") + org.num + QStringLiteral(" за ") +
               org.year + QStringLiteral(" год (") + PeriodName(org.period) + QStringLiteral(")!");
    return {};
}

QString TOrgMasterModel::hideOrgAct(TMPage &page)
{
    // An emptied list is stored too: the types taken out must not stay in the database.
    org.actTypes = page.act.getlstSelected();
    // Before the list is stored the types stay only in org.
    if (org.list_id != -1)
        WizardStore::writeList(org, [&] { saveOrgActivity(org); });
    return {};
}

QString TOrgMasterModel::hideSubdiv(TMPage &page, bool)
{
    const auto &f = page.subdiv;
    // The caption takes the subdivision's number and name, for example "4.2 Цех".
    page.text = subdivText(page.subdivNumber, f.name);
    // Marked as left once even when invalid; delSubdiv reads this flag with the key.
    page.subdivCreated = true;
    TSubdivision &s = page.subdivRec;
    s.num = f.num.trimmed();
    s.name = f.name;
    s.discript = f.discript;
    // A production or section text is kept only while its box is ticked; otherwise it is stored
    // empty.
    s.manufName = f.manuf ? f.manufName : QString();
    s.manufDiscr = f.manuf ? f.manufDiscr : QString();
    s.sectName = f.sect ? f.sectName : QString();
    s.sectDiscr = f.sect ? f.sectDiscr : QString();
    // Invalid pages or a list not yet stored leave the record unstored, with subdiv_id unchanged.
    if (!pageValid(page) || org.list_id == -1)
        return {};
    // Refused here, by the user's page, for a new subdivision and a changed one alike.
    if (WizardStore::subdivisionTaken(org.list_id, s.num, s.sectName, s.subdiv_id))
        return QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!");
    QString err;
    // saveSubdiv reports its own refusals as text, and that text is returned as the page error.
    WizardStore::writeSubdivision(s, [&] { err = saveSubdiv(org, s); });
    if (!err.isEmpty())
        return err;
    // With a single organisation type no activity page is created for the subdivision, so it takes
    // that type here unless it already has types.
    if (org.actTypes.size() == 1 && s.actTypes.isEmpty()) {
        s.actTypes = org.actTypes;
        WizardStore::writeSubdivision(s, [&] { saveSubdivActivity(s); });
    }
    return {};
}

QString TOrgMasterModel::hideSubdivAct(TMPage &page)
{
    TSubdivision &s = page.parent->subdivRec;
    s.actTypes = page.act.getlstSelected();
    // An unstored subdivision keeps the types in its record only.
    if (s.subdiv_id != -1)
        WizardStore::writeSubdivision(s, [&] { saveSubdivActivity(s); });
    return {};
}

QString TOrgMasterModel::hidePosition(TMPage &page)
{
    const auto &f = page.pos;
    // A blank profession keeps the caption "Новая профессия".
    if (filled(f.proff))
        page.text = f.proff;
    // Set even for an invalid page, so delProffesion knows the page was left once.
    page.posCreated = true;
    TSubdivision &s = page.parent->subdivRec;
    // The record keeps what was last stored: the period editor offers the professions of stored
    // positions only, as they stand in the database.
    if (!pageValid(page) || s.subdiv_id == -1)
        return {};
    // The stored copy is taken from the fields, with counts trimmed and the end date normalised.
    TListPosition p = f;
    p.total = f.total.trimmed();
    p.fact = f.fact.trimmed();
    p.period.fEnd = DateText::normalize(f.period.fEnd);
    // The change type is stored only while its field is shown.
    if (!changeTypeVisible())
        p.posType.clear();
    // A class and its date belong to the additional tariff only.
    if (TPositionPage::classEnabled(page)) {
        p.specDate = DateText::normalize(f.specDate);
    } else {
        p.utClass.clear();
        p.specDate.clear();
    }
    WizardStore::writeSubdivision(s, [&] { savePosition(s, p); });
    // The key is kept in both the fields and posRec; delProffesion and preparePeriodEditor read
    // posRec.position_id.
    page.pos.position_id = p.position_id;
    page.posRec = p;
    return {};
}

void TOrgMasterModel::takeEmployeeFields(TMPage &page)
{
    const auto &f = page.empl;
    page.emplCreated = true;
    TEmployee &e = page.emplRec;
    // The stored number is the formatted one, so the duplicate check below compares like with
    // like.
    e.num = snilsText(digitsOf(f.num));
    e.fam = f.fam;
    e.nam = f.nam;
    // With "нет отчества" the patronymic is stored empty whatever the field holds.
    e.ot = f.noOt ? QString() : f.ot;
    e.pensionDate = DateText::normalize(f.pensionDate);
}

QString TOrgMasterModel::hideEmployee(TMPage &page, bool)
{
    if (filled(page.empl.fam))
        page.text = page.empl.fam;
    takeEmployeeFields(page);
    TSubdivision &s = page.parent->subdivRec;
    // The fields reach emplRec even when invalid, but only a valid page with a stored subdivision
    // is written.
    if (!pageValid(page) || s.subdiv_id == -1)
        return {};
    // One person is entered once per subdivision: a second page with his number would store the
    // same employee twice (or, with equal names, share one record between two pages).
    for (const TMPage *other : page.parent->pNameListArray)
        if (other != &page && other->emplCreated && other->emplRec.num == page.emplRec.num)
            return QStringLiteral("Работник со страховым номером ") + page.emplRec.num +
                   QStringLiteral(" уже введен в этом подразделении (") + other->emplRec.fam + QStringLiteral(")");
    // The employee is saved under the subdivision's key inside writeSubdivision.
    WizardStore::writeSubdivision(s, [&] { saveEmpl(s.subdiv_id, page.emplRec); });
    return {};
}

// ---- page fields with rules ----------------------------------------------------------------------

void TOrgMasterModel::setNoPatronymic(TMPage &page, bool on)
{
    // The patronymic is cleared only when the box is ticked; unticking restores nothing.
    page.empl.noOt = on;
    if (on)
        page.empl.ot.clear();
}

// ---- employees and their periods -----------------------------------------------------------------

QString TOrgMasterModel::employeeCaption(const TMPage &page) const
{
    // The caption comes from the record, as last taken from the fields when the page was left.
    const TEmployee &e = page.emplRec;
    return e.num + QLatin1Char(' ') + e.fam + QLatin1Char(' ') + e.nam + QLatin1Char(' ') + e.ot;
}

QString TOrgMasterModel::preparePeriodEditor(TPeriodEditor &editor)
{
    TMPage &page = *current();
    // The returned text is non-empty whenever the editor must not open; this first reason is not
    // shown through Ui.
    if (page.kind != PageKind::Employee || !pageValid(page))
        return QStringLiteral("Заполните данные о работнике");
    // The employee is stored first, so the editor has the key its periods need.
    const QString err = onHide(page, true);
    if (!err.isEmpty()) {
        fUi.error(err);
        return err;
    }
    // The employee stays without a key while the subdivision is unstored, because hideEmployee
    // then writes nothing.
    if (page.emplRec.empl_id == -1) {
        const QString msg = QStringLiteral("Сначала укажите данные о подразделении");
        fUi.error(msg);
        return msg;
    }
    editor.empl = page.emplRec;
    editor.positions.clear();
    // Only stored positions with a profession are offered, taken from posRec, as they stand in the
    // database.
    for (const TMPage *p : page.parent->pPosArray)
        if (p->posRec.position_id != -1 && filled(p->posRec.proff))
            editor.positions.push_back(p->posRec);
    editor.reportingPeriod = reportingPeriod();
    // The editor writes through the wizard's own subdivision record, so a version it claims lands
    // in the record the wizard holds.
    editor.subdiv = &page.parent->subdivRec;
    // The editor starts with no stored period in its fields.
    editor.currPeriod_id = -1;
    return {};
}

void TOrgMasterModel::refreshPeriods(TMPage &page)
{
    if (page.kind != PageKind::Employee)
        return;
    // An unstored employee has no periods.
    page.periods =
        page.emplRec.empl_id == -1 ? QList<TWorkPeriod>() : WizardStore::periodsOfEmployee(page.emplRec.empl_id);
}

// ---- the end ------------------------------------------------------------------------------------

bool TOrgMasterModel::cancel()
{
    // The result is true when the list stays in the database and false when nothing remains there.
    if (org.list_id == -1)
        return false;
    // With no stored director the list is deleted. After a failed delete the list remains and true
    // is returned.
    if (!org.dir || org.dir->off_id == -1) {
        try {
            deleteList(org.list_id);
        } catch (const SomratError &e) {
            fUi.error(e.message());
            return true;
        }
        org.list_id = -1;
        return false;
    }
    // Once the director is stored the list is kept, and the user is told where to go on with it.
    fUi.information(QStringLiteral("Введенные данные сохранены в базе данных: Перечень откроется в основном окне "
                                   "программы, где его можно дополнить, проверить и сохранить в файл."));
    return true;
}
