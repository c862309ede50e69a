#pragma once

#include <QString>

// Version values fixed at build time.
QString FullVersion();  // e.g. 1.0.10.1
QString ShortVersion(); // the first six characters of FullVersion: what the list file and backups record
QString BuildDate();    // DD.MM.YYYY
QString VersionLine();  // ShortVersion + " от " + BuildDate

// The first six characters of a version text (the whole text when it is shorter).
QString shortVersionOf(const QString &full);
