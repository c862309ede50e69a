/*
 * Reads and writes the user settings through programIni(), with each getter reading the file
 * afresh. Boolean keys go through readBool. Choice keys go through oneOf, so a caller only ever
 * sees a listed value. load gathers every getter into a UserSettings. save writes the keys in a
 * fixed order. Export folders are kept per extension under keys built by exportFolderKey.
 */
#include "app/settings.h"

#include "app/inifile.h"

#include <QStringList>

namespace Settings {

namespace {
// The comparison is exact and case-sensitive: "PDF" is not in {"odt","pdf","html"} and gives the
// default "pdf".
QString oneOf(const QString &value, const QStringList &allowed, const QString &def)
{
    return allowed.contains(value) ? value : def;
}
} // namespace

bool readBool(const QString &section, const QString &key, bool def)
{
    const QString v = programIni().value(section, key);
    bool ok = false;
    // Surrounding blanks are ignored: " 1 " reads true and "2" reads true, while "yes" or an empty
    // value gives def.
    const int n = v.trimmed().toInt(&ok);
    return ok ? n != 0 : def;
}

bool getCheckBeforeSaveSub()
{
    return readBool(QStringLiteral("subdivision"), QStringLiteral("checkBeforeSave"), true);
}
bool getUseLastPosition()
{
    return readBool(QStringLiteral("subdivision"), QStringLiteral("useLastPosition"), false);
}
bool getAutoDT()
{
    return readBool(QStringLiteral("subdivision"), QStringLiteral("autoDT"), false);
}
bool getAutoFact()
{
    return readBool(QStringLiteral("list"), QStringLiteral("autoFact"), false);
}

QString getSubPrintListOrder()
{
    return oneOf(programIni().value(QStringLiteral("print"), QStringLiteral("sortListBy")),
                 {QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("sectionName")},
                 QStringLiteral("name"));
}

QString getEmplPrintListOrder()
{
    return oneOf(programIni().value(QStringLiteral("print"), QStringLiteral("sortNameListBy")),
                 {QStringLiteral("FIO"), QStringLiteral("staff"), QStringLiteral("SNILS")}, QStringLiteral("staff"));
}

QString getReportFormat()
{
    // Reports are written as PDF, ODT or HTML; "rtf", stored by earlier versions, and anything else
    // read as PDF.
    return oneOf(programIni().value(QStringLiteral("print"), QStringLiteral("format")),
                 {QStringLiteral("odt"), QStringLiteral("pdf"), QStringLiteral("html")}, QStringLiteral("pdf"));
}

QString getParamOrderListName()
{
    return oneOf(programIni().value(QStringLiteral("print"), QStringLiteral("sortSubNameListBy")),
                 {QStringLiteral("fam,nam,ot"), QStringLiteral("num")}, QStringLiteral("fam,nam,ot"));
}

QString windowValue(const QString &key)
{
    return programIni().value(QStringLiteral("windows"), key);
}

void setWindowValue(const QString &key, const QString &value)
{
    // An unchanged value is not written again, so the file is not rewritten each time a window
    // stores its look. A failed write is ignored.
    if (windowValue(key) != value)
        programIni().setValue(QStringLiteral("windows"), key, value);
}

UserSettings load()
{
    UserSettings s;
    s.checkBeforeSave = getCheckBeforeSaveSub();
    s.useLastPosition = getUseLastPosition();
    s.autoDT = getAutoDT();
    s.autoFact = getAutoFact();
    s.sortListBy = getSubPrintListOrder();
    s.sortNameListBy = getEmplPrintListOrder();
    s.format = getReportFormat();
    s.sortSubNameListBy = getParamOrderListName();
    return s;
}

namespace {
// Example: "HTM" is lowered to "htm", mapped to "html" and capitalised, giving "exportFolderHtml";
// "pdf" gives "exportFolderPdf"; an empty extension gives "exportFolder".
QString exportFolderKey(const QString &extension)
{
    QString e = extension.toLower();
    if (e == QLatin1String("htm"))
        e = QStringLiteral("html");
    if (!e.isEmpty())
        e[0] = e[0].toUpper();
    return QStringLiteral("exportFolder") + e;
}
} // namespace

QString getExportFolder(const QString &extension)
{
    return programIni().value(QStringLiteral("print"), exportFolderKey(extension));
}

bool setExportFolder(const QString &extension, const QString &folder)
{
    IniFile ini = programIni();
    return ini.setValue(QStringLiteral("print"), exportFolderKey(extension), folder);
}

bool save(const UserSettings &s)
{
    IniFile ini = programIni();
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // && stops at the first failed setValue. The keys before it stay written and the keys after it
    // are not written.
    return ini.setValue(QStringLiteral("subdivision"), QStringLiteral("checkBeforeSave"), b(s.checkBeforeSave)) &&
           ini.setValue(QStringLiteral("subdivision"), QStringLiteral("useLastPosition"), b(s.useLastPosition)) &&
           ini.setValue(QStringLiteral("subdivision"), QStringLiteral("autoDT"), b(s.autoDT)) &&
           ini.setValue(QStringLiteral("list"), QStringLiteral("autoFact"), b(s.autoFact)) &&
           ini.setValue(QStringLiteral("print"), QStringLiteral("sortListBy"), s.sortListBy) &&
           ini.setValue(QStringLiteral("print"), QStringLiteral("sortNameListBy"), s.sortNameListBy) &&
           ini.setValue(QStringLiteral("print"), QStringLiteral("format"), s.format) &&
           ini.setValue(QStringLiteral("print"), QStringLiteral("sortSubNameListBy"),
                        s.sortSubNameListBy == QLatin1String("fam,nam,ot") ? s.sortSubNameListBy
                                                                           : QStringLiteral("num"));
}

} // namespace Settings
