#pragma once

#include <QString>

// The user settings of "list.ini", read fresh from the file on every call, so a change made in
// the settings window applies to the next operation that asks.
namespace Settings {

bool getCheckBeforeSaveSub();    // [subdivision] checkBeforeSave, default true
bool getUseLastPosition();       // [subdivision] useLastPosition, default false
bool getAutoDT();                // [subdivision] autoDT, default false
bool getAutoFact();              // [list] autoFact, default false
QString getSubPrintListOrder();  // [print] sortListBy: "name", "number" or "sectionName"; default "name"
QString getEmplPrintListOrder(); // [print] sortNameListBy: "FIO", "staff" or "SNILS"; default "staff"
QString getReportFormat();       // [print] format: "pdf", "odt" or "html"; default (and for "rtf") "pdf"
// [print] sortSubNameListBy: the order of employees in a loaded list. Only "fam,nam,ot" or "num"
// ever come back (the value ends up in a statement), anything else gives "fam,nam,ot".
QString getParamOrderListName();

// [print] exportFolderPdf, exportFolderOdt, exportFolderHtml: the folder a report was last saved to
// as a file of that extension ("pdf", "odt", "html"); empty when none was.
QString getExportFolder(const QString &extension);
bool setExportFolder(const QString &extension, const QString &folder);

// Every setting the settings window edits, as one value.
struct UserSettings {
    bool checkBeforeSave = true;
    bool useLastPosition = false;
    bool autoDT = false;
    bool autoFact = false;
    QString sortListBy = QStringLiteral("name");
    QString sortNameListBy = QStringLiteral("staff");
    QString format = QStringLiteral("pdf");
    QString sortSubNameListBy = QStringLiteral("fam,nam,ot");
};

UserSettings load();
// Writes every key; false when the file cannot be written (the first failed key stops it).
bool save(const UserSettings &s);

// What the windows keep of their look between runs (a size, the parts of a splitter), as text
// under [windows]; empty when nothing is stored. Writing is best effort: a file that cannot be
// written only loses the look.
QString windowValue(const QString &key);
void setWindowValue(const QString &key, const QString &value);

// Boolean keys are "1" / "0"; any non-zero integer reads as true, a text that is no integer gives
// the default.
bool readBool(const QString &section, const QString &key, bool def);

} // namespace Settings
