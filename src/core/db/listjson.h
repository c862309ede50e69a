#pragma once

#include "model/records.h"

#include <QByteArray>
#include <QJsonObject>

// A whole list as JSON (somrat-cli dump and load-json). Object keys are the record field names;
// texts are strings (empty for a missing value); keys, period, accPK and fired are numbers,
// isProgrTotal a boolean; a position's or work period's dates are {"fBeg", "fEnd"}, its basis codes
// an array of three strings and their keys an array of three numbers; an absent official is null.
namespace ListJson {

QJsonObject toJson(const TTheList &org);
// UTF-8, indented.
QByteArray toText(const TTheList &org);

// Reads the form toJson writes into a new list: every key (and basisID) is ignored, so every record
// is new. num, year and period are required; an unknown field, a value of the wrong kind, or a value
// the database would refuse (a count or rate that is no number, an actual time that is no whole
// number, an attestation date that is no date) raises SomratError naming the field, e.g.
// "subdiv[0].pos[2].fact".
TTheList fromJson(const QJsonObject &root);
TTheList fromText(const QByteArray &json);

} // namespace ListJson
