/*
 * Loads name lists into the current list's subdivisions from fund files, a single file, a
 * spreadsheet mapped column by column, or another stored list. Every command first makes sure the
 * list has at least one subdivision and otherwise offers to add one. The file-based loads share
 * one TNameListLoadForm child dialog: it is found or created, given the current ListId, filled,
 * run modally, and then the subdivision table is refreshed. A SomratError raised in any command is
 * shown as an error and ends that command.
 */
#include "app/error.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/namestore.h"
#include "gui/imports/columnmatchform.h"
#include "gui/imports/namelistimport.h"
#include "gui/imports/namelistloadform.h"
#include "gui/imports/nlloadform.h"
#include "gui/main/mainform.h"
#include "gui/main/orgselectform.h"

#include <QAction>

// Lets the list-file import pass individual-information files on to the same load. The result is
// true only when the load dialog was accepted.
bool openNameListImport(TMainForm *mainForm, const QStringList &files)
{
    return mainForm->loadNameListFromIS(files);
}

void TMainForm::miLoadFromISClick()
{
    // An empty file list makes loadNameListFromIS ask the user to choose the files.
    loadNameListFromIS({});
}

namespace {
// A name list needs a subdivision to go to; without one the user is offered to add it.
bool hasSubdivisionForNames(Ui &ui, QAction *addSubdiv)
{
    // Any stored subdivision of the current list is enough; zero stops the load.
    if (NameStore::subdivisionCount(CurrentListId) != 0)
        return true;
    // On OK the add-subdivision action is triggered, but the result is still false, so the user
    // must start the load again after adding one.
    if (ui.confirmOkCancel(QStringLiteral("Чтобы загрузить поименный список нужно, чтобы в\n\r") +
                           QStringLiteral("Перечне было не менее одного подразделения.") + QStringLiteral("\n\r") +
                           QStringLiteral("Открыть форму для создания подразделения?")))
        addSubdiv->trigger();
    return false;
}
} // namespace

// The dialog is parented to the main window, so findChild returns the one made earlier. ListId is
// set on every call because the current list may have changed since the last run.
TNameListLoadForm *TMainForm::nameListLoadForm()
{
    // One dialog for the whole run.
    auto *form = findChild<TNameListLoadForm *>();
    if (!form)
        form = new TNameListLoadForm(fUi, *nameLoadProcess, this);
    form->ListId = CurrentListId;
    return form;
}

void TMainForm::miLoadFromFileClick()
{
    try {
        // Checked before any file is chosen, so the user is not asked for a file that could not be
        // loaded.
        if (!hasSubdivisionForNames(fUi, tbAddSubdiv))
            return;
        const QString file =
            fUi.chooseOpenFile(QStringLiteral("Выбор файла для загрузки поименного списка"), QString(), QString());
        if (file.isEmpty())
            return;
        TNameListLoadForm *form = nameListLoadForm();
        form->LoadFromFile(file);
        form->exec();
        // Refreshed whatever the dialog returned, since loading may already have changed stored
        // subdivisions.
        refreshSubdivisions();
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}

void TMainForm::miLoadFromTableClick()
{
    try {
        if (!hasSubdivisionForNames(fUi, tbAddSubdiv))
            return;
        const QString file =
            fUi.chooseOpenFile(QStringLiteral("Выбор таблицы для загрузки поименного списка"),
                               QStringLiteral("Таблицы Excel и CSV (*.xlsx *.csv);;Все файлы (*)"), QString());
        if (file.isEmpty())
            return;
        // A fresh matching window for each command; it is destroyed when the command ends.
        TColumnMatchForm match(fUi, this);
        match.setFile(file);
        // A workbook's other sheets may still be chosen in the window.
        if (!match.hasRows() && match.sheet().isEmpty()) {
            // Stops only when no rows were read and no sheet is named to switch to.
            fUi.error(QStringLiteral("В файле нет ни одной строки"));
            return;
        }
        if (match.exec() != QDialog::Accepted)
            return;
        // The mapping is remembered before reading, so it is kept even when the read below fails.
        NameListTable::remember(match.mapping());
        // The rows are read again with the sheet and mapping confirmed in the window.
        const NameListTable::Read read = NameListTable::readFile(file, match.sheet(), QString(), &match.mapping());
        // A single unreadable row stops the whole load, and every error is listed, one per line.
        if (!read.errors.isEmpty()) {
            fUi.error(QStringLiteral("Поименный список не загружен: в файле есть строки, которые не удается "
                                     "прочитать.\n") +
                      read.errors.join(QLatin1Char('\n')));
            return;
        }
        TNameListLoadForm *form = nameListLoadForm();
        form->LoadFromTable(read.rows);
        form->exec();
        refreshSubdivisions();
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}

bool TMainForm::loadNameListFromIS(const QStringList &files)
{
    try {
        if (!hasSubdivisionForNames(fUi, tbAddSubdiv))
            return false;
        QStringList chosen = files;
        // A year's fund files are chosen together: files without work periods are passed over and
        // named, the others load as one batch.
        if (chosen.isEmpty())
            chosen = fUi.chooseOpenFiles(
                QStringLiteral("Выбор файла индивидуальных сведений для загрузки поименного списка"), QString(),
                QString());
        if (chosen.isEmpty())
            return false;
        TNameListLoadForm *form = nameListLoadForm();
        // A false result ends the command without showing the dialog.
        if (!form->LoadFromIS(chosen))
            return false;
        if (form->exec() != QDialog::Accepted)
            return false;
        // Unlike the single-file load, the table is refreshed only when the dialog was accepted.
        refreshSubdivisions();
        return true;
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return false;
    }
}

void TMainForm::miLoadFromOtherListClick()
{
    try {
        if (orgSelect->exec() != QDialog::Accepted)
            return;
        // One window for the whole run.
        auto *form = findChild<TNLLoadFromOtherList *>();
        if (!form)
            form = new TNLLoadFromOtherList(fUi, this);
        // Both ids are set before reload, so the window reads the source list chosen in orgSelect
        // into the current list.
        form->from_listId = orgSelect->list_id;
        form->to_listId = CurrentListId;
        form->reload();
        if (form->exec() == QDialog::Accepted)
            refreshSubdivisions();
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}
