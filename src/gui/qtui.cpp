#include "qtui.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Message texts separate their lines with "\n\r"; a lone CR shows as garbage on this platform.
QString shown(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.remove(QLatin1Char('\r'));
    return t;
}
} // namespace

void QtUi::error(const QString &text)
{
    QMessageBox::critical(fParent, QStringLiteral("Ошибка"), shown(text));
}

void QtUi::information(const QString &text)
{
    QMessageBox::information(fParent, QStringLiteral("Информация"), shown(text));
}

void QtUi::warning(const QString &text)
{
    QMessageBox::warning(fParent, QStringLiteral("Предупреждение"), shown(text));
}

bool QtUi::confirmOkCancel(const QString &text)
{
    return QMessageBox::question(fParent, QStringLiteral("Подтверждение"), shown(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtUi::confirmYesNo(const QString &text)
{
    return QMessageBox::question(fParent, QStringLiteral("Подтверждение"), shown(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QString QtUi::chooseOpenFile(const QString &caption, const QString &filter, const QString &dir)
{
    return QFileDialog::getOpenFileName(fParent, caption, dir, filter);
}

QString QtUi::chooseFolder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(fParent, caption, dir);
}

QString QtUi::chooseSaveFile(const QString &caption, const QString &filter, const QString &fileName)
{
    return QFileDialog::getSaveFileName(fParent, caption, fileName, filter);
}

TProcessForm::TProcessForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TProcessForm"));
    setFixedSize(968, 67);
    auto *layout = new QVBoxLayout(this);
    lInfo = new QLabel(QStringLiteral("Ожидайте. Идет чтение данных о подразделении...."), this);
    lInfo->setAlignment(Qt::AlignCenter);
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    layout->addWidget(lInfo);
    layout->addWidget(progressBar);
    setStyleSheet(QStringLiteral("TProcessForm { border: 1px solid palette(dark); background: palette(window); }"));
}

void TProcessForm::setText(const QString &text)
{
    lInfo->setText(text);
    repaintNow();
}

QString TProcessForm::text() const
{
    return lInfo->text();
}

void TProcessForm::setPosition(int position)
{
    progressBar->setValue(position);
    // Repainting on every step would make long loads slower than the work itself.
    if (progressBar->maximum() < 200 || position % 50 == 0)
        repaintNow();
}

int TProcessForm::position() const
{
    return progressBar->value();
}

void TProcessForm::setMaximum(int maximum)
{
    progressBar->setMaximum(qMax(1, maximum));
}

void TProcessForm::show()
{
    QWidget *owner = parentWidget();
    const QRect area = owner ? owner->frameGeometry()
                             : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
    QWidget::show();
    repaintNow();
}

void TProcessForm::hide()
{
    QWidget::hide();
}

void TProcessForm::repaintNow()
{
    if (isVisible()) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
