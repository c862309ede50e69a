#pragma once

#include <QWidget>

class QLabel;

// The start-up window shown while the database is opened and the windows are built.
class TGateForm : public QWidget {
    Q_OBJECT
public:
    explicit TGateForm(QWidget *parent = nullptr);
    void setStatus(const QString &text);

    QLabel *lVersion;
    QLabel *lStatus;
};
