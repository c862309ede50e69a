#pragma once

#include "app/ui.h"
#include "model/records.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

// The list file: the XML file the employer submits, in Windows-1251 with CR LF line ends, one
// element per line (the production and the section of a subdivision share the line of the element
// after them), optional items only when they have a value.
//
// Values are escaped as XML needs it wherever they stand ("&", "<", ">" in texts, and the double
// quote as well in attributes), so a name such as ООО "Р" & <1> gives a well-formed file. A
// character Windows-1251 cannot hold, or a control character, is never replaced: the writer stops
// with SomratError naming the character and the element (the check before the export reports such
// values first, naming the record and the field).

// What the file needs besides the list.
struct ListXmlOptions {
    // Lower-cased list-position code -> the code as the classifier writes it.
    QHash<QString, QString> listPositions;
    // Bases whose actual time is counted in hours and minutes rather than months and days
    // (compared without regard to letter case).
    QStringList hoursBases;
    // Follows "Сомрат версия " in the root element.
    QString version;

    // The options of this installation: the profession classifier of the program folder's schema,
    // the hours bases of the checks, ShortVersion(). Read once per run; throws SomratError when the
    // schema cannot be read.
    static const ListXmlOptions &standard();
};

// "PERECH-Y-<year>-P-<period code>-ORG-<registration number>.XML"; the period code is 3, 6 or 9,
// and 0 for the year, an unset period and anything else. A character that cannot stand in a file
// name (a slash, a control character) becomes "_", so the file never lands outside its folder.
QString listFileName(const TTheList &org);

// dd.mm.yy becomes dd.mm.20yy, any other text stays; blanks around a date are dropped; the empty
// date mask is empty.
QString normalizeListDate(const QString &text);

// Escaping of a value in an attribute and in element text.
QString escapeAttribute(const QString &value);
QString escapeText(const QString &value);

// Windows-1251 bytes of a text. Throws SomratError ("Символ «Ŝ» нельзя записать в файл Перечня")
// for a character the code page lacks (a pair of UTF-16 surrogates is one character) and for a
// control character other than tab, line feed and carriage return.
QByteArray encodeListText(QStringView text);

// Writes the file piece by piece into a device, so that a list of any size never has to be held
// whole: the head (declaration, list, organisation with its card), each subdivision, the tail.
// Throws SomratError with the device's reason when a write fails.
class ListXmlWriter {
public:
    ListXmlWriter(QIODevice &out, const ListXmlOptions &options);

    void writeHead(const TTheList &org, bool checked);
    // Steps the progress once per position and once per employee.
    void writeSubdivision(const TSubdivision &subdiv, Progress *progress = nullptr);
    void writeTail();

private:
    void line(const QString &text);
    void textElement(const QString &tag, const QString &value);
    // The pieces of a start tag, appended in place: " name="value"" and ">" with the line end.
    void put(const QString &text);
    void putAttr(const QString &name, const QString &value);
    void putOptAttr(const QString &name, const QString &value);
    void endTag();
    void periodElements(const TPeriodPairs &p);
    void official(const QString &tag, const TOfficial *o);
    void position(const TListPosition &p);
    void employee(const TEmployee &e);
    void workPeriod(const TWorkPeriod &w);
    void bases(const std::array<QString, 3> &basis);
    void flush(bool force);

    QIODevice &fOut;
    ListXmlOptions fOpt;
    QString fBuf;
    QByteArray fBytes;
};

// The whole file of a list held in memory.
QByteArray listToXml(const TTheList &org, bool checked, const ListXmlOptions &options = ListXmlOptions::standard());

// Writes a stored list into a folder, reading it from the database one subdivision at a time.
class TListSaver {
public:
    explicit TListSaver(Progress &progress, const ListXmlOptions &options = ListXmlOptions::standard());

    // Writes the list list_id into dir and returns the file name without the folder. checked adds
    // ПровереноПриВыгрузке="true". The file is written under a temporary name and takes its own
    // name only when complete: a failure leaves any earlier file of that name as it was. Throws
    // SomratError with the reason when the list is missing or the file cannot be written.
    QString save(const QString &dir, int list_id, bool checked);

private:
    Progress &fProgress;
    ListXmlOptions fOpt;
};
