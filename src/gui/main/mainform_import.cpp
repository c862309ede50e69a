// The main window's import of a list file: "Загрузить Перечень из файла xml".

#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/helpers.h"
#include "app/session.h"
#include "app/ui.h"
#include "formats/fundfiles/isfile.h"
#include "formats/listxml/listloader.h"
#include "gui/common/processform.h"
#include "gui/imports/namelistimport.h"

void TMainForm::miOpenFileClick()
{
    const QString file = fUi.chooseOpenFile(QStringLiteral("Выбор файла для загрузки перечня"),
                                            QStringLiteral("файлы xml (*.xml *.XML)"), GetMyDocumentsPath());
    if (file.isEmpty())
        return;
    importListFile(file);
}

void TMainForm::importListFile(const QString &file)
{
    QString error, root;
    AnalyseXmlFile(file, error, root);
    if (root == QLatin1String("-1")) {
        fUi.error(QStringLiteral("Обработка файла невозможна.") + QStringLiteral("\n\r") + error);
        return;
    }
    if (root != kListRoot) {
        // Individual-information files fill the name list of the current list.
        openNameListImport(this, {file});
        return;
    }

    TListLoader loader;
    QStringList errors;
    try {
        TProcessForm progress(this);
        errors = loader.check(file, &progress);
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return;
    }
    if (!errors.isEmpty()) {
        fUi.error(TListLoader::errorText(errors));
        setStatus(QStringLiteral("При чтении файла xml обнаружены ошибки"));
        return;
    }
    const QString info = loader.hasReloadSubdivision() ? loader.getReloadInfo() : loader.getPerechInfo();
    if (!fUi.confirmOkCancel(QStringLiteral("В файле находится ") + QStringLiteral("\r\n") + info +
                             QStringLiteral("Загрузить информацию?")))
        return;
    // The loaded list becomes current: unsaved edits of the card shown now are asked about first.
    if (!mayLeaveCard())
        return;
    try {
        TProcessForm progress(this);
        const QStringList refusal = loader.loadList(progress);
        if (!refusal.isEmpty()) {
            // Another copy of the program stored the same list while the question was open.
            fUi.error(TListLoader::errorText(refusal));
            setStatus(QStringLiteral("При чтении файла xml обнаружены ошибки"));
        }
    } catch (const SomratError &e) {
        // Each list is stored whole or not at all; what the file held before the failure stays.
        fUi.error(QStringLiteral("Не удалось загрузить Перечень из файла") + QStringLiteral("\n\r") + e.message());
        if (loader.list_id == -1)
            return;
    }
    if (loader.list_id != -1)
        makeCurrent(loader.list_id);
}
