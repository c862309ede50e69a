#pragma once

#include "editor/grid.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct EditorClassifiers;
struct EditorOptions;

// Which list codes the list-code cell offers, decided by the bases of the row.
enum class ListCodeChoice { All, List1, List2, Free };

// What a cell of the editor's tables accepts and offers: whether it may be edited, the keys it
// takes, the choices of its drop-down (some depend on the reporting period) and how it is painted.
class TCellRules {
public:
    TCellRules(const TGrid &positions, const TGrid &nameList, const EditorClassifiers &classifiers,
               const EditorOptions &options);

    // Whether the user may edit the cell at all (box columns, numbers and read-only cells may not).
    bool isCellEditable(GridKind kind, int row, int column) const;
    // The key filter of direct typing: the character to insert (maybe replaced, a comma by a
    // point), or nothing when the key is refused. `current` is the cell editor's text before the
    // key. '\b' stands for Backspace, '\r' for Enter.
    std::optional<QChar> filterKey(GridKind kind, int row, int column, QChar key, const QString &current) const;

    // The bases of a row (the three basis columns).
    std::array<QString, 3> rowBases(GridKind kind, int row) const;
    static ListCodeChoice listCodeChoice(const std::array<QString, 3> &bases);
    // The codes offered for the list-code cell of the row (empty for free text).
    QStringList listCodesFor(GridKind kind, int row) const;
    // The cell value the automatic tariff gives (see the table in the .cpp).
    static QString autoTariffValue(bool needsAT, bool exclusion, const QString &before, const QString &mark);
    // The tariff a cell stores: the mark for the mark and the mark with "*", nothing for anything
    // else (a "*" the program left where it took the mark away included).
    static QString storedTariff(const QString &cell, const QString &mark);
    // Choices that depend on the reporting period: territorial conditions from 2022 on (none
    // before); the name-list bases without "СЕЛО" and "КВАЛИФ" from 2022 on; the service bases
    // without "ПОЛЕ" before 2015. Computed afresh, so nothing is offered twice.
    QStringList terrCondItems() const;
    QStringList nameListBasisItems() const;
    QStringList stagItems() const;
    // The class cell holds classes of the classifier only; its parts are split at ";" and trimmed.
    bool utClassesValid(const QString &text) const;
    const QStringList &AllUtClasses() const;
    static QStringList splitClasses(const QString &text);
    // Whether a service basis needs the actual-time columns.
    static bool stagNeedsFact(const QString &stag);
    // How a name-list cell is painted.
    enum class CellStyle { Plain, EmployeeRow, Repeated };
    CellStyle nameListCellStyle(int row, int column) const;

private:
    std::optional<QChar> nameListKey(int row, int column, QChar key, const QString &current) const;
    bool rateAdmitted(int row, const std::array<QString, 3> &bases) const;

    const TGrid &fPos;
    const TGrid &fNl;
    const EditorClassifiers &fClassifiers;
    const EditorOptions &fOptions;
};
