#pragma once

#include "model/basisrules.h"

#include <QString>

#include <functional>

// Replacing outdated privilege-basis codes of a whole list by the codes in force in its year.

using ProtocolSink = std::function<void(const QString &line)>;

struct BasisFixResult {
    int replaced = 0; // codes replaced
    int kept = 0;     // codes kept because nothing of their group is in force in the year
    bool ok = true;   // false: the database refused and nothing was changed
};

// Goes through the subdivisions of the list (by name) and, in each, the basis codes of its positions
// and then of its employees' work periods, replacing each code by the one of its group in force in
// year (groups.getActual). The lines go to sink as they come, in the protocol convention:
//   "Обработка подразделения (1) Цех, Участок"
//   "   Токарь, код 28-ПД заменен на 27-ПД"
//   "- [Предупреждение] Токарь, код 28-ПД не заменен: ни один код этой группы не действует в 2001 году"
//   "  Нет необходимости обновления кодов оснований льгот"   (nothing replaced in the subdivision)
// A code none of whose group is in force in the year is kept (a warning line says so) rather than
// blanked. All updates run in one transaction: when the database refuses one, an error line is
// written, nothing is changed and ok is false.
BasisFixResult fixBasisCodes(int listId, int year, const TSameLgotGroup &groups, const ProtocolSink &sink);
