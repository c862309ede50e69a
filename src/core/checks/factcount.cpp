/*
 * Loads each subdivision of a stored list into a subdivision editor with its checks but no window,
 * so the stored data can be read in the layout the editor gives it. countedFacts lets the editor
 * fill the actual-count cells of the positions as it loads, then compares each one with the value
 * stored for that position. recordOfRow loads the subdivision as stored and maps a grid row of the
 * check's lines back to the key of its record. LoadedSubdivision owns the UI stub, the progress
 * sink, the check engine and the editor, and declares them in that order because the editor is
 * built from the first two.
 */
#include "checks/factcount.h"

#include "app/ui.h"
#include "checks/editorchecks.h"
#include "db/checkqueries.h"
#include "db/liststore.h"
#include "editor/columns.h"
#include "editor/subdivisioneditor.h"

namespace checks {

namespace {
// One subdivision in an editor with its checks, as the whole-list check loads it; with autoFact
// the editor counts the actual numbers of its positions as it loads them.
class LoadedSubdivision {
public:
    // Members are initialised in declaration order, so fUi and fProgress exist before fEditor
    // takes them.
    LoadedSubdivision(int listId, int subdivId, bool autoFact) : fEditor(fUi, fProgress)
    {
        // The checks are attached before load so that loading runs them.
        fEditor.setChecks(&fEngine);
        TTheList org;
        loadSubdivision(listId, subdivId, org, fProgress, true);
        // The stored subdivision is copied before org is moved into the editor; a load that yields
        // no subdivision leaves a default one.
        fStored = org.subdiv.empty() ? TSubdivision() : org.subdiv.front();
        EditorOptions options = EditorOptions::forList(org, subdivId);
        options.lightMode = true;
        options.isAutoFact = autoFact;
        fEngine.errorList().setLightMode(true);
        fEditor.load(std::move(org), options);
    }
    const TSubdivisionEditor &editor() const { return fEditor; }
    const TSubdivision &stored() const { return fStored; }

private:
    ScriptedUi fUi;
    SilentProgress fProgress;
    TTestChecks fEngine;
    TSubdivisionEditor fEditor;
    TSubdivision fStored;
};
} // namespace

QList<CountedFact> countedFacts(int listId)
{
    QList<CountedFact> result;
    for (const Queries::CheckSubdivRow &s : Queries::subdivisionsForCheck(listId)) {
        // autoFact is on, so the Fact cells hold the editor's own count rather than the stored
        // value.
        const LoadedSubdivision loaded(listId, s.subdiv_id, true);
        // A list that is not an original gives an empty result as soon as its first subdivision is
        // seen, dropping anything already collected.
        if (!loaded.editor().options().isOriginal)
            return {};
        QHash<int, QString> stored;
        for (const TListPosition &p : loaded.stored().pos)
            stored.insert(p.position_id, p.fact.trimmed());
        const TGrid &g = loaded.editor().grid(GridKind::Positions);
        for (int r = 1; r < g.trailingRow(); ++r) {
            const TDBData *d = g.data(r);
            // Rows without data, rows with a negative id and positions absent from the stored copy
            // have nothing to compare against.
            if (!d || d->id < 0 || !stored.contains(d->id))
                continue;
            const QString counted = g.cell(r, PosCol::Fact).trimmed();
            // Both sides are trimmed, so " 5" stored and "5" counted are not reported.
            if (counted != stored.value(d->id))
                result.append({s.subdiv_id, d->id, g.cell(r, PosCol::Proff), stored.value(d->id), counted});
        }
    }
    return result;
}

int recordOfRow(int listId, int subdivId, Target table, int row)
{
    if (table != Target::Positions && table != Target::NameList)
        return -1;
    // Without the automatic count the grid shows the rows exactly as stored.
    const LoadedSubdivision loaded(listId, subdivId, false);
    const TGrid &g = table == Target::Positions ? loaded.editor().grid(GridKind::Positions)
                                                : loaded.editor().grid(GridKind::NameList);
    if (row < 1 || row >= g.trailingRow())
        return -1;
    // A further period of an employee belongs to the employee of the row that opens his rows.
    for (int r = row; r >= 1; --r)
        if (const TDBData *d = g.data(r); d && (table == Target::Positions || d->rowType == 1))
            return d->id;
    return -1;
}

} // namespace checks
