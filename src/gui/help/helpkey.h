#pragma once

#include <QObject>
#include <QString>

class QWidget;
class Ui;

// F1 anywhere in the program opens the user manual at the section about the window (or the part
// of a window) that has the keyboard. A widget names its section with the property "helpAnchor";
// the nearest one up from the focused widget counts, else the section of the window's class.
class THelpKey : public QObject {
    Q_OBJECT
public:
    explicit THelpKey(Ui &ui, QObject *parent = nullptr);

    // The anchor of the manual's section for that widget; empty for the manual's beginning.
    static QString anchorFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui &fUi;
};
