// The main window's spreadsheet commands: the list written to a workbook.

#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/helpers.h"
#include "app/outputerror.h"
#include "app/outputname.h"
#include "app/session.h"
#include "app/ui.h"
#include "formats/tables/listworkbook.h"

#include <QApplication>
#include <QDir>

void TMainForm::miSaveXlsxClick()
{
    if (CurrentListId == -1) {
        fUi.information(QStringLiteral("Сначала сохраните общие данные о Перечне"));
        return;
    }
    // The required extension is applied to the chosen name; a cancelled choice still comes out
    // empty, which the next check catches.
    const QString file = OutputName::withExtension(
        fUi.chooseSaveFile(QStringLiteral("Сохранить Перечень в Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           QDir(GetMyDocumentsPath()).filePath(QStringLiteral("Перечень.xlsx"))),
        OutputName::kWorkbook);
    if (file.isEmpty())
        return;
    // The wait cursor is restored on every path before any message appears, so no dialog is shown
    // under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        writeListWorkbook(CurrentListId, file);
        QApplication::restoreOverrideCursor();
        setStatus(QStringLiteral("Перечень сохранен в файл ") + QDir::toNativeSeparators(file));
    } catch (const OutputError &e) {
        QApplication::restoreOverrideCursor();
        fUi.error(e.sentence(QStringLiteral("Перечень не сохранен")));
    } catch (const SomratError &e) {
        QApplication::restoreOverrideCursor();
        fUi.error(QStringLiteral("Перечень не сохранен в файл Excel.\n") + e.message());
    }
}
