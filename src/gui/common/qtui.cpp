#include "gui/common/qtui.h"

#include "app/helpers.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace {
// Message texts separate their lines with "\n\r"; a lone CR shows as garbage on this platform.
QString shown(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.remove(QLatin1Char('\r'));
    // Codes and numbers ("28-ПДРК", "000-000-065754") must not wrap at their hyphens: a hyphen
    // between two non-blank characters becomes a non-breaking one.
    for (qsizetype i = 1; i + 1 < t.size(); ++i)
        if (t[i] == QLatin1Char('-') && !t[i - 1].isSpace() && !t[i + 1].isSpace())
            t[i] = QChar(0x2011);
    return t;
}

// The columns of the file dialog in Russian. The file system model writes sizes and dates in the
// system's locale (often English on these machines) and takes the type of a file from translations
// that lack it ("Folder").
class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        switch (index.column()) {
        case 1:
            // In kilobytes, rounded up, as file managers show them.
            return info.isDir() ? QString() : russian.toString((info.size() + 1023) / 1024) + QStringLiteral(" КБ");
        case 2:
            if (info.isDir())
                return QStringLiteral("Папка");
            return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + info.suffix().toUpper();
        default: return russian.toString(files->lastModified(source), QStringLiteral("dd.MM.yyyy HH:mm"));
        }
    }
};

// The program's own file dialog rather than the desktop's: it speaks Russian through Qt's translation
// and the columns above whatever language the desktop has. Empty when the user cancels.
QStringList runFileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                          QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    QFileDialog dlg(parent, caption, QString(), filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(mode);
    dlg.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setProxyModel(new RussianFileColumns(&dlg));
    dlg.resize(860, 500); // room for the date column
    if (auto *details = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // Long file names, the type and the modification time ("31.12.2026 23:59") shown in full
        // rather than cut in their middle.
        const QFontMetrics fm(details->font());
        QHeaderView *h = details->header();
        h->resizeSection(0, 400);
        h->resizeSection(1, fm.horizontalAdvance(QStringLiteral("9 999 КБ")) + 24);
        h->resizeSection(2, fm.horizontalAdvance(QStringLiteral("Файл XML")) + 24);
        h->resizeSection(3, fm.horizontalAdvance(QStringLiteral("31.12.2026 23:59")) + 24);
    }
    // No folder proposed: where this run last chose a file, else the user's documents (not the
    // folder the program happened to be started from).
    static QString lastFolder;
    const QFileInfo at(start);
    if (start.isEmpty()) {
        const QString folder = lastFolder.isEmpty() ? GetMyDocumentsPath() : lastFolder;
        if (!folder.isEmpty())
            dlg.setDirectory(folder);
    } else if (at.isDir()) {
        dlg.setDirectory(start);
    } else {
        // A bare file name is proposed in the user's documents.
        const QString folder = at.isRelative() ? GetMyDocumentsPath() : at.absolutePath();
        if (!folder.isEmpty())
            dlg.setDirectory(folder);
        dlg.selectFile(at.fileName());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString chosen = dlg.selectedFiles().constFirst();
    lastFolder = mode == QFileDialog::Directory ? chosen : QFileInfo(chosen).absolutePath();
    return dlg.selectedFiles();
}

// A message box whose standard buttons read in Russian whatever translations are installed.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, shown(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    const std::pair<QMessageBox::StandardButton, QString> names[] = {{QMessageBox::Ok, QStringLiteral("OK")},
                                                                     {QMessageBox::Cancel, QStringLiteral("Отмена")},
                                                                     {QMessageBox::Yes, QStringLiteral("Да")},
                                                                     {QMessageBox::No, QStringLiteral("Нет")}};
    for (const auto &[button, name] : names)
        if (QAbstractButton *b = box.button(button))
            b->setText(name);
    return box.exec();
}
} // namespace

void QtUi::error(const QString &text)
{
    showBox(fParent, QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUi::information(const QString &text)
{
    showBox(fParent, QMessageBox::Information, QStringLiteral("Информация"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUi::warning(const QString &text)
{
    showBox(fParent, QMessageBox::Warning, QStringLiteral("Предупреждение"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUi::confirmOkCancel(const QString &text)
{
    return showBox(fParent, QMessageBox::Question, QStringLiteral("Подтверждение"), text,
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtUi::confirmYesNo(const QString &text)
{
    return showBox(fParent, QMessageBox::Question, QStringLiteral("Подтверждение"), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtUi::informOkCancel(const QString &text)
{
    return showBox(fParent, QMessageBox::Information, QStringLiteral("Информация"), text,
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

Ui::Answer QtUi::askYesNoCancel(const QString &text)
{
    switch (showBox(fParent, QMessageBox::Question, QStringLiteral("Подтверждение"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

bool QtUi::askReopen(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Данные изменены"), shown(text), QMessageBox::NoButton,
                    fParent);
    QPushButton *reopen = box.addButton(QStringLiteral("Открыть заново"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter keeps the user's edits: losing them takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == reopen;
}

QString QtUi::chooseOpenFile(const QString &caption, const QString &filter, const QString &dir)
{
    return runFileDialog(fParent, caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList QtUi::chooseOpenFiles(const QString &caption, const QString &filter, const QString &dir)
{
    return runFileDialog(fParent, caption, dir, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString QtUi::chooseFolder(const QString &caption, const QString &dir)
{
    return runFileDialog(fParent, caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

QString QtUi::chooseSaveFile(const QString &caption, const QString &filter, const QString &fileName)
{
    return runFileDialog(fParent, caption, fileName, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}
