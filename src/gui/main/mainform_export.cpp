// The main window's export of the current list into the list file: the whole-list check with its
// protocol, the folder choice, the card save, the writer and the question that follows.

#include "gui/common/fileviewer.h"
#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/helpers.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/ui.h"
#include "checks/xmltest.h"
#include "formats/listxml/exportprotocol.h"
#include "formats/listxml/listsaver.h"
#include "gui/common/processform.h"
#include "gui/common/protocolform.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

// The whole-list check: the card as the window shows it (a failing field is shown and opened as
// the card's own save does), then every stored subdivision as the editor checks it on opening.
// The lines go into the protocol; false when the check could not be run or the card failed.
bool TMainForm::runExportCheck(QStringList &protocol)
{
    if (exportCheck)
        return exportCheck(protocol);
    if (!testCard())
        return false;
    try {
        const TListCard card = cardFromControls();
        TProcessForm progress(this);
        const checks::ListCheckResult r =
            checks::XMLTest(CurrentListId, progress, Settings::getCheckBeforeSaveSub(), &card);
        if (!r.cardOk()) {
            fUi.error(r.card.message);
            return false;
        }
        protocol = r.lines;
    } catch (const SomratError &e) {
        setStatus(QStringLiteral("Перечень не сохранен в файл"));
        fUi.error(QStringLiteral("Проверить Перечень не удалось.\n") + e.message());
        return false;
    }
    return true;
}

void TMainForm::miSaveClick()
{
    if (CurrentListId == -1) {
        fUi.information(QStringLiteral("Сначала сохраните общие данные о Перечне"));
        return;
    }

    // 1. The whole-list check.
    QStringList protocol;
    if (!runExportCheck(protocol))
        return;

    // 2. Its protocol, when it has something to say; errors stop the export.
    const ExportVerdict verdict = ExportVerdict::of(protocol);
    TNameLoadProcess &w = *nameLoadProcess;
    w.setSaveButton(QStringLiteral("Сохранить список..."), QStringLiteral("Сохранить список ошибок в текстовый файл"));
    w.setTitle(w.lTitle->text(), QColor(Qt::red));
    w.clearLines();
    w.addLines(protocol); // at once: a big list can report a million lines
    if (verdict.messages > 0) {
        w.setTitle(verdict.title(), verdict.hasErrors() ? QColor(Qt::red) : QColor(Qt::blue));
        w.setWarningsButtonVisible(true);
        w.setButtonsEnabled(true);
        w.exec();
        if (verdict.hasErrors())
            return;
    }

    // 3. A folder we may write into.
    QString folder;
    for (;;) {
        folder = fUi.chooseFolder(QStringLiteral("Выберите папку для сохранения перечня"), GetMyDocumentsPath());
        if (folder.isEmpty())
            return;
        if (IsFolderWritable(folder))
            break;
        fUi.error(QStringLiteral("Нет права записи и/или чтения для выбранной папки! Выберите другую!"));
    }

    // 4. The card as the window shows it.
    if (!saveCard())
        return;

    // 5. The file.
    QString fileName;
    try {
        TProcessForm progress(this);
        TListSaver saver(progress);
        fileName = saver.save(folder, CurrentListId, Settings::getCheckBeforeSaveSub());
    } catch (const SomratError &e) {
        setStatus(QStringLiteral("Перечень не сохранен в файл"));
        fUi.error(e.message());
        return;
    }

    // 6. Where it went.
    setStatus(QStringLiteral("Данные сохранены в файл ") + fileName);
    if (fUi.confirmOkCancel(QStringLiteral("Перечень был успешно сохранен в файл ") + QStringLiteral("\n\r") +
                            fileName + QStringLiteral("\n\r") +
                            QStringLiteral("Хотите открыть папку с файлом для просмотра?")))
        showWithSystemViewer(fUi, folder);
}
