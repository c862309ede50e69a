/*
 * Loading a name list from individual-information files into the current list. The menu command
 * and openNameListImport both lead to loadNameListFromIS, the latter with the files already
 * chosen.
 */
#include "app/error.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/namestore.h"
#include "mainform.h"
#include "namelistimport.h"
#include "namelistloadform.h"

#include <QAction>

bool openNameListImport(TMainForm *mainForm, const QStringList &files)
{
    return mainForm->loadNameListFromIS(files);
}

void TMainForm::miLoadFromISClick()
{
    loadNameListFromIS({});
}

bool TMainForm::loadNameListFromIS(const QStringList &files)
{
    try {
        // A name list needs a subdivision to go into; the offer to create one ends this attempt
        // either way, so the user starts the load again afterwards.
        if (NameStore::subdivisionCount(CurrentListId) == 0) {
            if (fUi.confirmOkCancel(QStringLiteral("Чтобы загрузить поименный список нужно, чтобы в\n\r") +
                                    QStringLiteral("Перечне было не менее одного подразделения.") +
                                    QStringLiteral("\n\r") +
                                    QStringLiteral("Открыть форму для создания подразделения?")))
                tbAddSubdiv->trigger();
            return false;
        }
        QStringList chosen = files;
        if (chosen.isEmpty()) {
            const QString file =
                fUi.chooseOpenFile(QStringLiteral("Выбор файла индивидуальных сведений для загрузки поименного списка"),
                                   QString(), QString());
            if (file.isEmpty())
                return false;
            chosen << file;
        }
        // One dialog for the whole run.
        auto *form = findChild<TNameListLoadForm *>();
        // Kept as a child of the window, so later loads reuse the same dialog; ListId is set anew
        // each time because the current list may have changed.
        if (!form)
            form = new TNameListLoadForm(fUi, *nameLoadProcess, this);
        form->ListId = CurrentListId;
        if (!form->LoadFromIS(chosen))
            return false;
        if (form->exec() != QDialog::Accepted)
            return false;
        refreshSubdivisions();
        // True only when the dialog was accepted; the subdivision view is refreshed before
        // returning.
        return true;
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return false;
    }
}
