// The save page of the wizard: the actual counts offered from the name list, the whole-list check
// and the list file.
#include "wizard/wizard.h"

#include "app/error.h"
#include "app/helpers.h"
#include "checks/factcount.h"
#include "checks/xmltest.h"
#include "db/cardstore.h"
#include "db/liststore.h"
#include "db/wizardstore.h"
#include "formats/listxml/exportprotocol.h"
#include "formats/listxml/listsaver.h"
#include "model/periods.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// "Позиции шт. расписания, строка 3: …" and "Поименный список, строка 3: …" within a check line.
std::pair<checks::Target, int> tableRowOf(const QString &line)
{
    // Tries the positions table first, then the name list, and returns the first title followed by
    // ", строка N" found anywhere in the line. For example, "Позиции шт. расписания, строка 3: …"
    // gives {Positions, 3}. The title is escaped because table titles may hold regex characters
    // such as the dot in "шт.".
    for (checks::Target t : {checks::Target::Positions, checks::Target::NameList}) {
        const QRegularExpression re(QRegularExpression::escape(checks::ErrorList::tableTitle(t)) +
                                    QStringLiteral(", строка (\\d+)"));
        if (const auto m = re.match(line); m.hasMatch())
            return {t, m.captured(1).toInt()};
    }
    // No table title matched. pageOfLine takes this result to mean the line is about the
    // subdivision as a whole.
    return {checks::Target::None, -1};
}

// Protocol lines that are findings begin with "- ". Among those, a line marked "[Предупреждение]"
// is only a warning, so it does not block saving. Headings and other lines without the dash are
// never errors.
bool isErrorLine(const QString &line)
{
    return line.startsWith(QLatin1String("- ")) && !line.contains(QLatin1String("[Предупреждение]"));
}

} // namespace

// Returns the first subdivision page in visiting order whose stored record has this id, or nullptr
// when no such page exists.
TMPage *TOrgMasterModel::subdivPageOf(int subdivId) const
{
    for (TMPage *p : pageList)
        if (p->kind == PageKind::Subdiv && p->subdivRec.subdiv_id == subdivId)
            return p;
    return nullptr;
}

// Accepts either a subdivision page or any page whose parent is one. Any other page gives an empty
// list.
QStringList TOrgMasterModel::positionCounts(const TMPage &page) const
{
    const TMPage *subdiv = page.kind == PageKind::Subdiv ? &page : page.parent;
    if (!subdiv)
        return {};
    // The employees entered so far by the professions of their periods, each employee once.
    QHash<QString, int> entered;
    // Each employee adds one to a profession even if several of his periods name it. Professions
    // are compared trimmed and upper-cased, so "Сталевар" and " сталевар " count once.
    for (const TMPage *e : subdiv->pNameListArray) {
        QSet<QString> professions;
        for (const TWorkPeriod &w : e->periods)
            professions.insert(w.post_staff.trimmed().toUpper());
        for (const QString &p : std::as_const(professions))
            ++entered[p];
    }
    QStringList lines;
    QSet<QString> shown;
    // Positions are listed in array order. A profession repeated on several positions is shown
    // once, with the actual count of its first position; a blank count shows as "?".
    for (const TMPage *p : subdiv->pPosArray) {
        const QString name = p->pos.proff.trimmed();
        if (name.isEmpty() || shown.contains(name.toUpper()))
            continue;
        shown.insert(name.toUpper());
        lines << name + QStringLiteral(": введено ") + QString::number(entered.value(name.toUpper())) +
                     QStringLiteral(" из ") + (p->pos.fact.trimmed().isEmpty() ? QStringLiteral("?") : p->pos.fact.trimmed());
    }
    return lines;
}

// A failure to compute the counts stops saving. No differences, or the user declining to change
// them, lets saving go on to the check.
bool TOrgMasterModel::offerCountedFacts()
{
    QList<checks::CountedFact> changes;
    try {
        changes = checks::countedFacts(org.list_id);
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Проверить Перечень не удалось.\n") + e.message());
        return false;
    }
    if (changes.isEmpty())
        return true;
    QString question = QStringLiteral("Фактическая численность не совпадает с численностью, рассчитанной по поименному "
                                      "списку:");
    // Each line names the subdivision's node text when its page is found, the stored count (a dash
    // when empty) and the count from the name list.
    for (const checks::CountedFact &c : std::as_const(changes)) {
        const TMPage *s = subdivPageOf(c.subdivId);
        question += QStringLiteral("\n- ") + (s ? s->text + QStringLiteral(", ") : QString()) + c.profession +
                    QStringLiteral(": указано ") + (c.stored.isEmpty() ? QStringLiteral("—") : c.stored) +
                    QStringLiteral(", по поименному списку ") + c.counted;
    }
    question += QStringLiteral("\n\nУстановить фактическую численность по поименному списку?");
    if (!fUi.confirmYesNo(question))
        return true; // the check that follows names the pages to correct
    return storeCountedFacts(changes);
}

// The new count goes into posRec before the write. It reaches pos, the page's edited copy, only
// after the subdivision's write succeeded. The first failing subdivision stops the loop, and
// subdivisions written before it stay written.
bool TOrgMasterModel::storeCountedFacts(const QList<checks::CountedFact> &changes)
{
    // One transaction per subdivision, after claiming the version the wizard saw: a subdivision
    // changed meanwhile by someone else is not overwritten.
    for (TMPage *s : pageList) {
        if (s->kind != PageKind::Subdiv)
            continue;
        QList<TMPage *> touched;
        for (const checks::CountedFact &c : changes)
            if (c.subdivId == s->subdivRec.subdiv_id)
                for (TMPage *p : s->pPosArray)
                    if (p->posRec.position_id == c.positionId) {
                        p->posRec.fact = c.counted;
                        touched << p;
                    }
        if (touched.isEmpty())
            continue;
        try {
            // The touched positions are saved inside the subdivision's write, so they go in that
            // subdivision's transaction.
            WizardStore::writeSubdivision(s->subdivRec, [&] {
                for (TMPage *p : std::as_const(touched))
                    savePosition(s->subdivRec, p->posRec);
            });
        } catch (const SomratError &e) {
            fUi.error(e.message());
            return false;
        }
        for (TMPage *p : std::as_const(touched))
            p->pos.fact = p->posRec.fact;
    }
    return true;
}

// Falls back from finer to coarser targets. With no known subdivision for the line, the result is
// nullptr. With no table row in the text, it is the subdivision page. Otherwise recordOfRow maps
// the row to a record id, and the matching position or employee page is returned; a record of -1
// or no matching page gives the subdivision page.
TMPage *TOrgMasterModel::pageOfLine(const checks::ListCheckResult &r, int line) const
{
    TMPage *subdiv = subdivPageOf(r.subdivOfLine.value(line, -1));
    if (!subdiv)
        return nullptr;
    const auto [table, row] = tableRowOf(r.lines[line]);
    if (table == checks::Target::None)
        return subdiv;
    const int record = checks::recordOfRow(org.list_id, subdiv->subdivRec.subdiv_id, table, row);
    const auto &pages = table == checks::Target::Positions ? subdiv->pPosArray : subdiv->pNameListArray;
    for (TMPage *p : pages)
        if (record != -1 &&
            (table == checks::Target::Positions ? p->posRec.position_id : p->emplRec.empl_id) == record)
            return p;
    return subdiv;
}

// A failed check or a bad card refuses saving with a message. When the verdict counts any messages
// and a protocol view is set, the protocol is shown even if saving then proceeds.
bool TOrgMasterModel::checkBeforeSaving()
{
    checks::ListCheckResult r;
    try {
        SilentProgress progress;
        r = checks::XMLTest(org.list_id, progress, true);
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Проверить Перечень не удалось.\n") + e.message());
        return false;
    }
    if (!r.cardOk()) {
        fUi.error(r.card.message);
        return false;
    }
    const ExportVerdict verdict = ExportVerdict::of(r.lines);
    if (verdict.messages > 0 && fOptions.showProtocol)
        fOptions.showProtocol(r.lines);
    if (verdict.canSave())
        return true;
    // The refusal leads to the page where the first error can be put right.
    for (int i = 0; i < r.lines.size(); ++i) {
        if (!isErrorLine(r.lines[i]))
            continue;
        TMPage *page = pageOfLine(r, i);
        QString where;
        // Builds the path from the page up through its parents, root first, for example «4.1 …» →
        // «…».
        for (const TMPage *p = page; p; p = p->parent)
            where = QStringLiteral("«") + p->text + QStringLiteral("»") + (where.isEmpty() ? QString() : QStringLiteral(" → ") + where);
        // The message is shown only when the page was reached and selecting it succeeded.
        // Otherwise the refusal returns false without a message here.
        if (page && page->enabled && select(page))
            fUi.error(QStringLiteral("Перечень не сохранен: в нем есть ошибки. Первая из них:\n") + r.lines[i].mid(2) +
                      QStringLiteral("\n\nОткрыта страница ") + where + QStringLiteral(", где ее можно исправить."));
        break;
    }
    return false;
}

// Works in a fixed order: the folder must be writable, then the counted facts are offered, then
// the whole list is checked, and only then is the file written. A list never stored (list_id -1)
// or an empty folder returns empty without a message.
QString TOrgMasterModel::saveToFolder(const QString &folder, bool &wantsToView)
{
    wantsToView = false;
    if (org.list_id == -1 || folder.isEmpty())
        return {};
    if (!IsFolderWritable(folder)) {
        fUi.error(QStringLiteral("Нет права записи и/или чтения для выбранной папки! Выберите другую!"));
        return {};
    }
    // The same guarantee as the main window's export: a list with errors is not written. The actual
    // counts the name list gives are offered first: the check would refuse them otherwise.
    if (!offerCountedFacts() || !checkBeforeSaving())
        return {};
    QString path;
    try {
        SilentProgress progress;
        TListSaver saver(progress);
        // The saver returns the file name, which is joined to the folder to give the path that is
        // returned.
        path = QDir(folder).filePath(saver.save(folder, org.list_id, true));
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Не удалось сохранить Перечень в файл: ") + e.message());
        return {};
    }
    wantsToView = fUi.informOkCancel(QStringLiteral("Перечень был успешно сохранен в файл \n\r") +
                                     QDir::toNativeSeparators(path) + QStringLiteral("\n") + QStringLiteral("\r") +
                                     QStringLiteral("Хотите просмотреть этот файл?"));
    return path;
}

// Applies only to the organisation page with exactly twelve digits not offered before. The number
// is remembered before the lookup, so a refusal, a failure or no stored list is not asked again
// for the same number.
bool TOrgMasterModel::offerStoredOrganisation(TMPage &page)
{
    auto &o = page.org;
    const QString digits = o.regNum;
    if (page.kind != PageKind::Org || digits.size() != 12 || digits == fOfferedRegNum)
        return false;
    // The organisation type is not part of this test: only the name and the three officials' names
    // count as typed input.
    const bool untouched = o.name.trimmed().isEmpty() && o.dir.fio.trimmed().isEmpty() &&
                           o.bossOK.fio.trimmed().isEmpty() && o.bossPK.fio.trimmed().isEmpty();
    if (!untouched)
        return false;
    fOfferedRegNum = digits;
    // Groups the digits 3-3-6 for the lookup and the question, so "123456789012" becomes
    // "123-456-789012".
    const QString regNum = digits.left(3) + QLatin1Char('-') + digits.mid(3, 3) + QLatin1Char('-') + digits.mid(6);
    TTheList stored;
    try {
        const int listId = latestListOfOrganisation(regNum, org.list_id);
        if (listId == -1)
            return false;
        loadListHeader(listId, stored);
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return false;
    }
    if (!fUi.confirmYesNo(QStringLiteral("Организация ") + regNum + QStringLiteral(" «") + stored.name +
                          QStringLiteral("» уже есть в базе данных (Перечень за ") + stored.year +
                          QStringLiteral(" год, ") + PeriodName(stored.period) +
                          QStringLiteral(").\nЗаполнить страницу ее данными: наименование, тип, руководитель, "
                                         "ответственные лица, виды деятельности?")))
        return false;
    o.name = stored.name;
    o.orgType = stored.orgType;
    // Copies name, post and phone field by field. A missing official in the stored list gives an
    // empty TOfficial.
    const auto official = [](const std::unique_ptr<TOfficial> &from) {
        TOfficial t;
        if (from) {
            t.fio = from->fio;
            t.post = from->post;
            t.phone = from->phone;
        }
        return t;
    };
    o.dir = official(stored.dir);
    o.bossOK = official(stored.bossOK);
    o.bossPK = official(stored.bossPK);
    // Each stored activity type is selected on the first activity page, if there is one.
    if (TMPage *act = pageOf(PageKind::OrgAct))
        for (const QString &type : std::as_const(stored.actTypes))
            act->act.selectActivity(type);
    return true;
}
