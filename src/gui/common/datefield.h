#pragma once

#include <QDate>
#include <QLineEdit>

// The date field of every window: typed as DD.MM.YYYY over the "__.__.____" mask, digits replace
// the place holders from where the caret is, Home and the arrows move as in any text field.
class TDateField : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateField(QWidget *parent = nullptr);
    TDateField(const QDate &date, QWidget *parent);

    // The date typed; invalid when the field is empty or holds no real date.
    QDate date() const;
    // An invalid date empties the field.
    void setDate(const QDate &date);
    // Nothing typed (only the mask).
    bool isBlank() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
