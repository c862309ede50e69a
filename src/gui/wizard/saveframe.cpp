/*
 * Builds the wizard page of the saving stage, where the user picks a folder and saves the list
 * there. A drive combo box picks a starting place, a folder-only tree over the file system lets
 * the user choose the folder, and a label shows the chosen path. setFolder is the one method that
 * moves the tree; the tree's current-item signal keeps folder in step with clicks. The Save button
 * hands folder to the model's saveToFolder, then asks the master to show its current page if the
 * model moved away from this one.
 */
#include "app/helpers.h"
#include "gui/common/fileviewer.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class SaveFrame : public TMasterFrame {
public:
    SaveFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 6. Сохранение Перечня в файле xml формата"),
                 QStringLiteral("Выберите папку и нажмите «Сохранить». Перед записью Перечень проверяется так же, "
                                "как при сохранении из основного окна: если найдены ошибки, откроется их список, и "
                                "файл не будет записан."));
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Диск (место)"), this));
        cbDrive = choiceBox(this, "cbDrive", false);
        const QString docs = GetMyDocumentsPath();
        // Documents is created when absent, so the model has an existing folder to find an index
        // for.
        QDir().mkpath(docs);
        cbDrive->addItem(QStringLiteral("Документы"), docs);
        cbDrive->addItem(QStringLiteral("Домашняя папка"), QDir::homePath());
        // Each drive shows its root in native separators and keeps the Qt form of the path as item
        // data, which the combo box handler passes to setFolder.
        for (const QFileInfo &d : QDir::drives())
            cbDrive->addItem(QDir::toNativeSeparators(d.absoluteFilePath()), d.absoluteFilePath());
        h->addWidget(cbDrive);
        h->addStretch();
        fLayout->addLayout(h);
        fs = new QFileSystemModel(this);
        // Only folders are listed, without the "." and ".." entries.
        fs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        // An empty root path lets the model load from the top of the file system, so the folders
        // of any drive can be shown.
        fs->setRootPath(QString());
        tvFolders = new QTreeView(this);
        tvFolders->setObjectName(QStringLiteral("tvFolders"));
        tvFolders->setModel(fs);
        // Only the name column stays; the size, type and date columns are hidden.
        for (int c = 1; c < fs->columnCount(); ++c)
            tvFolders->hideColumn(c);
        tvFolders->setHeaderHidden(true);
        fLayout->addWidget(tvFolders, 1);
        lFolder = new QLabel(this);
        lFolder->setWordWrap(true);
        fLayout->addWidget(lFolder);
        bSave = new QPushButton(QStringLiteral("Сохранить"), this);
        bSave->setObjectName(QStringLiteral("bSave"));
        bSave->setToolTip(QStringLiteral("Сохранить Перечень в выбранную папку"));
        fLayout->addWidget(bSave, 0, Qt::AlignLeft);

        connect(cbDrive, &QComboBox::currentIndexChanged, this, [this] { setFolder(cbDrive->currentData().toString()); });
        // A click on a folder replaces folder with the model's path for that row.
        connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &i) { folder = fs->filePath(i); showFolder(); });
        connect(bSave, &QPushButton::clicked, this, [this] {
            bool view = false;
            // saveToFolder sets view when the written file should be opened in the system viewer;
            // an empty result leaves nothing to show.
            const QString file = fModel.saveToFolder(folder, view);
            if (!file.isEmpty() && view)
                showWithSystemViewer(fMaster->ui(), file);
            // A refusal may have opened the page of the first error.
            if (fModel.current() != fPage)
                fMaster->showCurrent();
        });
        // The page starts at the master's saveFolder, or at Documents when that is empty.
        setFolder(m->saveFolder.isEmpty() ? docs : m->saveFolder);
    }
    void load() override {}
    // Focus lands on the folder tree when the page opens.
    QWidget *firstField() const override { return tvFolders; }
    void setFolder(const QString &path)
    {
        folder = path;
        const QModelIndex i = fs->index(path);
        // The root shown is the folder's parent, so the folder itself is a row that can be current
        // and expanded: for "C:/Users/a/Documents" the root is "C:/Users/a". A drive root has no
        // parent to show and is its own root.
        tvFolders->setRootIndex(fs->index(QDir(path).isRoot() ? path : QFileInfo(path).absolutePath()));
        // Making the row current fires currentChanged, which may overwrite folder with the model's
        // form of the same path.
        tvFolders->setCurrentIndex(i);
        tvFolders->expand(i);
        showFolder();
    }
    void showFolder() { lFolder->setText(QStringLiteral("Папка: ") + QDir::toNativeSeparators(folder)); }
    // The path handed to saveToFolder; it follows both setFolder and clicks in the tree.
    QString folder;

private:
    QComboBox *cbDrive;
    QFileSystemModel *fs;
    QTreeView *tvFolders;
    QLabel *lFolder;
    QPushButton *bSave;
};

} // namespace

TMasterFrame *newSaveFrame(TOrgMaster *m, TMPage *p)
{
    return new SaveFrame(m, p);
}
