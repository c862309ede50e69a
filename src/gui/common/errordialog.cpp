/*
 * Builds the error window in code: a message enlarged by a quarter and selectable by mouse, a
 * read-only stack box without wrapping, and Copy and Close buttons. SetError sets the message,
 * widens the window to fit it and appends the stack lines. copyText reads back what the two
 * widgets hold, so the clipboard gets what is on screen.
 */
#include "gui/common/errordialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TErrorWithStackTraceForm::TErrorWithStackTraceForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TErrorWithStackTraceForm"));
    setWindowTitle(QStringLiteral("Ошибка"));
    auto *layout = new QVBoxLayout(this);
    ErrorMessageLabel_UI = new QLabel(QStringLiteral("[Сообщение ошибки]"), this);
    ErrorMessageLabel_UI->setAlignment(Qt::AlignCenter);
    ErrorMessageLabel_UI->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = ErrorMessageLabel_UI->font();
    // SetError measures the message with this font, so its width follows from this enlargement.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    ErrorMessageLabel_UI->setFont(f);
    ErrorStackTraceMemo_UI = new QPlainTextEdit(this);
    ErrorStackTraceMemo_UI->setReadOnly(true);
    ErrorStackTraceMemo_UI->setLineWrapMode(QPlainTextEdit::NoWrap);
    CopyButtonUI = new QPushButton(QStringLiteral("Копировать"), this);
    CopyButtonUI->setToolTip(QStringLiteral("Копировать описание ошибки в буфер обмена"));
    CloseButtonUI = new QPushButton(QStringLiteral("Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CopyButtonUI, 1);
    buttons->addWidget(CloseButtonUI);
    layout->addWidget(ErrorMessageLabel_UI);
    layout->addWidget(ErrorStackTraceMemo_UI, 1);
    layout->addLayout(buttons);
    connect(CopyButtonUI, &QPushButton::clicked, this, &TErrorWithStackTraceForm::CopyButtonUIClick);
    connect(CloseButtonUI, &QPushButton::clicked, this, &TErrorWithStackTraceForm::CloseButtonUIClick);
    resize(640, 400);
}

void TErrorWithStackTraceForm::SetError(const QString &Message_, const QStringList &StackTrace)
{
    ErrorMessageLabel_UI->setText(Message_);
    // Wide enough for the message, within the screen.
    const QFontMetrics fm(ErrorMessageLabel_UI->font());
    // With no wrap flag the width is that of the message's longest line; the 4000-pixel box only
    // bounds the layout.
    int w = fm.boundingRect(QRect(0, 0, 4000, 4000), 0, Message_).width();
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    w += margins + 20;
    const QScreen *screen = QApplication::primaryScreen();
    const int maxW = screen ? screen->availableGeometry().width() - 40 : 1200;
    // Example: a 300-pixel message with margins of 9 and 9 gives 338, raised to 480; a 2000-pixel
    // message on a 1920-wide screen is cut to 1880. Without a screen the cap is 1200. The height
    // stays as it was.
    resize(qBound(480, w, maxW), height());
    for (const QString &line : StackTrace)
        ErrorStackTraceMemo_UI->appendPlainText(line);
}

QString TErrorWithStackTraceForm::copyText() const
{
    QString text = ErrorMessageLabel_UI->text() + QLatin1Char('\n');
    const QString memo = ErrorStackTraceMemo_UI->toPlainText();
    // With an empty stack the copy is the message and one newline. Otherwise that newline plus
    // each line's leading one leaves the empty line: message M with stack a, b copies as
    // "M\n\na\nb".
    if (!memo.isEmpty())
        for (const QString &line : memo.split(QLatin1Char('\n')))
            text += QLatin1Char('\n') + line;
    return text;
}

void TErrorWithStackTraceForm::CopyButtonUIClick()
{
    QApplication::clipboard()->setText(copyText());
}

void TErrorWithStackTraceForm::CloseButtonUIClick()
{
    // Closing by the button accepts the dialog; closing it by the window frame rejects it.
    accept();
}
