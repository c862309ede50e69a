#include "imports/columnmatchform.h"

#include "app/ui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewRows = 20;
}

TColumnMatchForm::TColumnMatchForm(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setWindowTitle(QStringLiteral("Столбцы таблицы"));
    auto *layout = new QVBoxLayout(this);
    lFile = new QLabel(this);
    lFile->setWordWrap(true);
    layout->addWidget(lFile);
    layout->addWidget(new QLabel(QStringLiteral("Над каждым столбцом файла выберите поле программы, которое в нем "
                                                "указано (\"Не загружать\" — столбец пропускается). Ниже — первые "
                                                "строки файла."),
                                 this));
    tColumns = new QTableWidget(this);
    tColumns->setObjectName(QStringLiteral("tColumns"));
    tColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tColumns, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Загрузить"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("bLoad"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TColumnMatchForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TColumnMatchForm::reject);
    layout->addWidget(buttons);
    resize(1000, 600);
}

QComboBox *TColumnMatchForm::fieldChoice(int field)
{
    auto *box = new QComboBox(tColumns);
    box->addItem(QStringLiteral("Не загружать"), -1);
    for (int f = 0; f < NameListTable::FieldCount; ++f)
        box->addItem(NameListTable::caption(f), f);
    box->setCurrentIndex(box->findData(field));
    return box;
}

void TColumnMatchForm::setTable(const QString &fileName, const QList<std::pair<int, QStringList>> &rows,
                                const NameListTable::Mapping &mapping)
{
    fMapping = mapping;
    lFile->setText(QStringLiteral("Файл: ") + QDir::toNativeSeparators(fileName) +
                   (mapping.headerRow > 0 ? QStringLiteral(", строка заголовка: %1").arg(mapping.headerRow)
                                          : QStringLiteral(", без строки заголовка")));
    QList<QStringList> data;
    int columns = int(mapping.headers.size());
    for (const auto &[number, cells] : rows) {
        if (number <= mapping.headerRow || data.size() >= kPreviewRows)
            continue;
        data << cells;
        columns = std::max(columns, int(cells.size()));
    }
    tColumns->clear();
    tColumns->setColumnCount(columns);
    tColumns->setRowCount(int(data.size()) + 1);
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << mapping.headers.value(c, QStringLiteral("Столбец %1").arg(c + 1));
    tColumns->setHorizontalHeaderLabels(headers);
    fChoices.clear();
    for (int c = 0; c < columns; ++c) {
        QComboBox *box = fieldChoice(int(mapping.column.indexOf(c)));
        box->setObjectName(QStringLiteral("field%1").arg(c));
        tColumns->setCellWidget(0, c, box);
        fChoices << box;
    }
    for (int r = 0; r < data.size(); ++r)
        for (int c = 0; c < data[r].size(); ++c)
            tColumns->setItem(r + 1, c, new QTableWidgetItem(data[r][c]));
    tColumns->resizeColumnsToContents();
}

void TColumnMatchForm::accept()
{
    NameListTable::Mapping m = fMapping;
    m.column.fill(-1);
    for (int c = 0; c < fChoices.size(); ++c) {
        const int f = fChoices[c]->currentData().toInt();
        if (f < 0)
            continue;
        if (m.column[f] >= 0) {
            fUi.error(QStringLiteral("Поле \"") + NameListTable::caption(f) +
                      QStringLiteral("\" выбрано для двух столбцов: оставьте его над одним"));
            return;
        }
        m.column[f] = c;
    }
    const QStringList missing = NameListTable::missingFields(m);
    if (!missing.isEmpty()) {
        fUi.error(QStringLiteral("Укажите столбцы для полей: ") + missing.join(QStringLiteral(", ")));
        return;
    }
    fMapping = m;
    QDialog::accept();
}
