/*
 * Implements the Ui interface's message boxes and file dialogs on Qt widgets, plus a small
 * frameless progress window. Every message goes through shown(), which evens out line breaks and
 * hyphens, and then through showBox(), which gives the standard buttons Russian texts and runs the
 * box modally. Each Ui method then maps the clicked button back to a bool or a Ui::Answer.
 * TProcessForm repaints itself and handles pending non-input events on request, so progress stays
 * visible while long work holds the GUI thread.
 */
#include "qtui.h"

#include <QAbstractButton>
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
    // Both two-character pairs become one newline before lone CRs are dropped, so each pair counts
    // as a single break: "a\n\rb" and "a\r\nb" both give "a\nb".
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.remove(QLatin1Char('\r'));
    // Codes and numbers ("28-ПДРК", "000-000-065754") must not wrap at their hyphens: a hyphen
    // between two non-blank characters becomes a non-breaking one.
    for (qsizetype i = 1; i + 1 < t.size(); ++i)
        if (t[i] == QLatin1Char('-') && !t[i - 1].isSpace() && !t[i + 1].isSpace())
            t[i] = QChar(0x2011);
    // The hyphen loop skips the first and last characters, so a hyphen at either end of the text,
    // or with a space on either side, can still break.
    return t;
}

// The program's own file dialogs rather than the desktop's: they speak Russian through Qt's
// translation whatever language the desktop has.
constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::DontUseNativeDialog;

// A message box whose standard buttons read in Russian whatever translations are installed.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // The text is shown after shown() has normalised it; a null fParent gives a box without an
    // owner.
    QMessageBox box(icon, title, shown(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    // box.button() returns null for a button the box lacks, so only the buttons actually requested
    // are renamed.
    const std::pair<QMessageBox::StandardButton, QString> names[] = {{QMessageBox::Ok, QStringLiteral("OK")},
                                                                     {QMessageBox::Cancel, QStringLiteral("Отмена")},
                                                                     {QMessageBox::Yes, QStringLiteral("Да")},
                                                                     {QMessageBox::No, QStringLiteral("Нет")}};
    for (const auto &[button, name] : names)
        if (QAbstractButton *b = box.button(button))
            b->setText(name);
    // With standard buttons, exec() returns the StandardButton value of the button pressed, which
    // is what the callers below compare against.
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

// True only for OK; Cancel or Escape gives false.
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

// Anything other than Yes or No, including closing the box with Escape, counts as Cancel.
Ui::Answer QtUi::askYesNoCancel(const QString &text)
{
    switch (showBox(fParent, QMessageBox::Question, QStringLiteral("Подтверждение"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

// An empty string means the user cancelled.
QString QtUi::chooseOpenFile(const QString &caption, const QString &filter, const QString &dir)
{
    return QFileDialog::getOpenFileName(fParent, caption, dir, filter, nullptr, kFileDialogOptions);
}

QString QtUi::chooseFolder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(fParent, caption, dir, kFileDialogOptions | QFileDialog::ShowDirsOnly);
}

QString QtUi::chooseSaveFile(const QString &caption, const QString &filter, const QString &fileName)
{
    return QFileDialog::getSaveFileName(fParent, caption, fileName, filter, nullptr, kFileDialogOptions);
}

// A tool window without a frame that stays on top, so it floats over the owner while work runs.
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
    // With a maximum under 200, every step repaints; otherwise only every 50th does, e.g. with a
    // maximum of 1000 it repaints at 0, 50, 100 and so on.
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
    // A maximum of at least 1 keeps the range from becoming 0..0, which QProgressBar would draw as
    // a busy indicator.
    progressBar->setMaximum(qMax(1, maximum));
}

void TProcessForm::show()
{
    QWidget *owner = parentWidget();
    // Centres over the owner's frame, else over the primary screen's free area, else over a fixed
    // 1024×768 area.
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
    // Does nothing while hidden. User input is left queued, so clicks and keys cannot start other
    // work in the middle of the current job.
    if (isVisible()) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
