/*
 * A line edit for dates under a DD.MM.YYYY mask, converting between its text and QDate through
 * DateText and sized to hold the widest date.
 */
#include "gui/common/datefield.h"

#include "app/datetext.h"

#include <QStyle>
#include <QStyleOptionFrame>

TDateField::TDateField(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999;_"));
    setText(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TDateField::TDateField(const QDate &date, QWidget *parent) : TDateField(parent)
{
    setDate(date);
}

QDate TDateField::date() const
{
    return DateText::parse(text()).value_or(QDate());
}

void TDateField::setDate(const QDate &date)
{
    setText(date.isValid() ? DateText::format(date) : QString());
}

bool TDateField::isBlank() const
{
    return DateText::isEmpty(text());
}

QSize TDateField::sizeHint() const
{
    // Room for the widest date and the frame, whatever the font or the scaling.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QFontMetrics fm(font());
    // The sample holds one digit more than a date needs, and two average character widths are
    // added on top; the style then grows this content size by its frame.
    const int w = fm.horizontalAdvance(QStringLiteral("00.00.00000")) + 2 * fm.averageCharWidth();
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, fm.height() + 4), this);
}
