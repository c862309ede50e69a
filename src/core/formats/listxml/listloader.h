#pragma once

// formats/listxml/: the list file in XML, read into the database and written from it.

#include "app/ui.h"
#include "formats/listxml/checkedsource.h"
#include "model/records.h"
#include "xml/xmldoc.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Reads a list file back into the database.
//
// check() validates the file against the data schema of the program folder and compares the lists
// it holds with the database; loadList() then stores them. A list that is not stored yet arrives
// whole; a stored list only gains the subdivisions it lacks (nothing stored is changed or
// deleted); a file whose list is stored in full is refused. The file is read as a stream, never
// held whole: check keeps it open and notes a hash of every block, and loadList reads it again and
// stores only the bytes that were checked (a file changed in between is refused where it differs).
// One list is in memory at a time.
class TListLoader {
public:
    // The bounds of a file: the subdivisions of all its lists, and the records (positions, employees
    // and work periods) of one subdivision. Far above any organisation's list, they keep a hostile
    // or broken file from taking all the memory; a file past them is refused as a whole.
    static constexpr int kMaxSubdivisions = 50000;
    static constexpr int kMaxSubdivisionRecords = 200000;

    // The lines of one message, empty when the file may be loaded: the three lines of a format
    // error (the reason, "Строка N, позиция M"), or the refusal of a list that is stored in full.
    // Raises SomratError when the data schema itself cannot be read. The progress, when given,
    // shows how much of the file has been checked.
    QStringList check(const QString &fileName, Progress *progress = nullptr);

    // True when the first stored list of the file lacks some subdivisions of the file.
    bool hasReloadSubdivision() const { return !fSubdivList.isEmpty(); }
    // The subdivisions that will be added to the stored list (at most four, then "  ...").
    QString getReloadInfo() const;
    // The lists of the file, one line each.
    QString getPerechInfo() const;

    // Stores every list of the file checked last, each in one transaction: a failure part-way
    // leaves that list as it was (lists stored before it stay). Raises SomratError on a database
    // error or when no successful check came first. Returns the refusal lines of check when, by the
    // time its transaction began, the list was stored in full by another program meanwhile (nothing
    // of it is stored then); empty otherwise.
    QStringList loadList(Progress &progress);

    // The key of the list stored by the last loadList (the last list of the file), and the keys of
    // all of them in file order.
    int list_id = -1;
    QList<int> listIds;

    // The summaries read by the last check: year, period, registration number, name, list_id of a
    // stored list, and the number, name and section of each subdivision.
    const std::vector<TTheList> &lists() const { return fLists; }

    // Reads every list of a list file's bytes, one at a time, as loadList does but without the
    // schema and the database. The messages of a document that is not well-formed or is refused.
    static QList<Xml::Message> readLists(const QByteArray &bytes, const QString &name,
                                         const std::function<void(TTheList &)> &sink);

    // "Ошибка в файле: " and the lines as the main window and the console show them.
    static QString errorText(const QStringList &lines);

private:
    std::unique_ptr<CheckedSource> fSource;
    QString fFileName;
    bool fChecked = false;
    std::vector<TTheList> fLists;
    std::vector<qsizetype> fItems; // positions and employees of each list of fLists
    int fReloadIndex = -1;  // index of orgForReload in fLists
    QList<int> fSubdivList; // indices into fLists[fReloadIndex].subdiv
};
