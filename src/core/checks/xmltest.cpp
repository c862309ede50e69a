#include "checks/xmltest.h"

#include "app/error.h"
#include "checks/editorchecks.h"
#include "checks/snilsnames.h"
#include "checks/unwritablevalues.h"
#include "db/cardstore.h"
#include "db/checkqueries.h"
#include "db/liststore.h"
#include "editor/subdivisioneditor.h"
#include "xml/schemaenums.h"

namespace checks {

namespace {
const QString kWarning = QStringLiteral("[Предупреждение]");

// The editor runs headless: what it would show in a message box becomes a protocol line of the
// subdivision (a card date the editor refuses must not pass the check unseen).
class CollectingUi : public ScriptedUi {
public:
    QStringList errors;
    void error(const QString &text) override
    {
        ScriptedUi::error(text);
        errors << text;
    }
};

// The employees of a subdivision (their first rows) for the comparison of numbers and names
// across subdivisions.
void addEmployees(SnilsNameIndex &numbers, const Queries::CheckSubdivRow &s, const TGrid &names)
{
    numbers.beginSubdivision(s.num, s.name, s.sectionName);
    for (int r = 1; r < names.trailingRow(); ++r)
        if (const TDBData *d = names.data(r); d && d->rowType == 1)
            numbers.add(names.cell(r, NlCol::Snils), names.cell(r, NlCol::Fam), names.cell(r, NlCol::Nam),
                        names.cell(r, NlCol::Ot));
}

TListCard storedCard(int listId)
{
    TListCard card;
    try {
        const SchemaEnums schema;
        card.listTypes = schema.values(QStringLiteral("КлассификаторТиповПеречня")).value_or(QStringList());
        card.orgTypes = schema.values(QStringLiteral("КлассификаторТиповПредприятий")).value_or(QStringList());
    } catch (const SomratError &) {
        // Without the schema the card check names the list type as the field to fix.
    }
    if (!loadCard(listId, card))
        throw SomratError(QStringLiteral("В базе данных нет перечня с ключом %1").arg(listId));
    return card;
}
} // namespace

bool ListCheckResult::hasErrors() const
{
    if (!cardOk())
        return true;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("- ")) && !l.contains(kWarning))
            return true;
    return false;
}

ListCheckResult XMLTest(int listId, Progress &progress, bool checkBeforeSave, const TListCard *card)
{
    ListCheckResult result;
    const TListCard stored = card ? TListCard() : storedCard(listId);
    result.card = (card ? *card : stored).checkFields();
    if (!result.card.ok())
        return result;

    TTheList head;
    SilentProgress silent;
    loadListHeader(listId, head);
    // The card on screen may differ from the stored one (another year, period or type not yet
    // saved): everything is checked against the card that is then saved with the file.
    if (card)
        card->applyTo(head);
    const bool orgHeating = !head.ot1beg.isEmpty() || !head.ot2beg.isEmpty();
    const bool orgNavigation = !head.nav1beg.isEmpty() || !head.nav2beg.isEmpty();

    progress.setText(QStringLiteral("Проверка данных организации"));
    progress.setPosition(0);
    progress.setMaximum(getPositionsCount(listId) + getEmplsCount(listId));
    progress.show();

    const QList<Queries::CheckSubdivRow> subdivs = Queries::subdivisionsForCheck(listId);
    CollectingUi ui;
    SilentProgress editorProgress;
    TTestChecks engine;
    TSubdivisionEditor editor(ui, editorProgress);
    editor.setChecks(&engine);
    SnilsNameIndex numbers;
    UnwritableValues unwritable;
    bool heatingFound = false, navigationFound = false;
    int done = 0;
    for (int i = 0; i < subdivs.size(); ++i) {
        const auto &s = subdivs[i];
        heatingFound = heatingFound || s.heatingPosition;
        navigationFound = navigationFound || s.navigationPosition;
        progress.setText(QStringLiteral("(") + QString::number(i + 1) + QLatin1Char('/') +
                         QString::number(subdivs.size()) + QStringLiteral(") "));

        // Only this subdivision is in memory: the editor's tables are refilled for each. The
        // texts of the progress nobody sees start afresh, or they would grow with every subdivision.
        silent.setText(QString());
        editorProgress.setText(QString());
        // The subdivision before is let go first, so that this one's texts take the memory it held.
        editor.options().lightMode = true;
        editor.releaseLoaded();
        TTheList org;
        loadSubdivision(listId, s.subdiv_id, org, silent, true);
        if (card)
            card->applyTo(org);
        // Always, whatever the check mode: the writer would refuse such a value.
        for (const TSubdivision &sub : org.subdiv)
            unwritable.subdivision(sub);
        EditorOptions options = EditorOptions::forList(org, s.subdiv_id);
        options.checkBeforeSave = checkBeforeSave;
        options.lightMode = true;
        engine.errorList().setLightMode(true);
        ui.errors.clear();
        editor.load(std::move(org), options);
        if (checkBeforeSave)
            addEmployees(numbers, s, editor.nameList());
        QStringList lines = engine.errorList().takeLightLines();
        for (const QString &e : std::as_const(ui.errors))
            lines << QStringLiteral("- ") + e;
        lines += unwritable.take();
        engine.errorList().clear();
        editor.options().lightMode = false;
        engine.errorList().setLightMode(false);

        done += silent.maximum();
        progress.setPosition(done);
        if (!lines.isEmpty()) {
            result.lines << QStringLiteral("Подразделение № ") + s.num + QStringLiteral(" \"") + s.name +
                                QStringLiteral("\", Участок \"") + s.sectionName + QStringLiteral("\":");
            result.lines += lines;
            result.subdivOfLine.insert(result.subdivOfLine.size(), lines.size() + 1, s.subdiv_id);
        }
    }
    progress.hide();

    // What concerns the list as a whole comes after the subdivisions under a heading of its own, not
    // under whichever subdivision happened to be last.
    QStringList listLines = numbers.lines();
    if (orgHeating && !heatingFound)
        listLines << QStringLiteral("- Для организации указан отопительный сезон, но соответствующей позиции "
                                    "штатного расписания не найдено.");
    if (orgNavigation && !navigationFound)
        listLines << QStringLiteral("- Для организации указан навигационный период, но соответствующей позиции "
                                    "штатного расписания не найдено.");
    unwritable.list(head);
    listLines += unwritable.take();
    if (!listLines.isEmpty()) {
        result.lines << kWholeListHeading;
        result.lines += listLines;
    }
    result.subdivOfLine.resize(result.lines.size(), -1);
    return result;
}

} // namespace checks
