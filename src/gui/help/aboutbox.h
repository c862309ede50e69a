/*
 * Declares the about dialog, exposing its version and description labels.
 */
#pragma once

#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    QLabel *lVersion;
    QLabel *lDiscription;
};
