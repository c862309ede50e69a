/*
 * Checks each message box call of QtUi against a table of cases: which call to make, which button
 * caption to press, the captions that must be offered and the value the call must return. Since
 * the call blocks until its box closes, a single-shot timer set beforehand runs inside the box's
 * modal loop. It reads the text and captions and presses the requested button. Once the call
 * returns, the sorted captions, the result and the text are compared.
 */
#include "qtui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The message boxes of the program: Russian button texts, the answer of the button pressed, and
// lines separated the way the program's texts separate them.
class TestQtUi : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestQtUi::answers_data()
{
    // Each row names the call, the caption to press, the captions expected on the box and the
    // expected return value.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("result");
    QTest::newRow("yes") << "yesno"
                         << "Да" << QStringList{"Да", "Нет"} << true;
    QTest::newRow("no") << "yesno"
                        << "Нет" << QStringList{"Да", "Нет"} << false;
    QTest::newRow("ok") << "okcancel"
                        << "OK" << QStringList{"OK", "Отмена"} << true;
    QTest::newRow("cancel") << "okcancel"
                            << "Отмена" << QStringList{"OK", "Отмена"} << false;
    // error() returns nothing, so got keeps its initial false and the row expects false.
    QTest::newRow("error") << "error"
                           << "OK" << QStringList{"OK"} << false;
}

void TestQtUi::answers()
{
    QFETCH(QString, kind);
    QFETCH(QString, press);
    QFETCH(QStringList, buttons);
    QFETCH(bool, result);

    QStringList seen;
    QString text;
    // Fires 50 ms later inside the modal loop of the box opened below.
    QTimer::singleShot(50, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no message box up nothing is recorded, and the comparisons below fail.
        if (!box)
            return;
        text = box->text();
        QAbstractButton *toPress = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            seen << b->text();
            if (b->text() == press)
                toPress = b;
        }
        // If no caption matches, the box is rejected so the blocking call still returns.
        if (toPress)
            toPress->click();
        else
            box->reject();
    });
    QtUi ui;
    // The "\n\r" pair must come out of the box as a single "\n", as the last comparison expects.
    const QString message = QStringLiteral("Первая строка\n\rВторая строка");
    bool got = false;
    if (kind == QLatin1String("yesno"))
        got = ui.confirmYesNo(message);
    else if (kind == QLatin1String("okcancel"))
        got = ui.confirmOkCancel(message);
    else
        ui.error(message);
    // Both lists are sorted so the order of the buttons on the box does not matter.
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(got, result);
    QCOMPARE(text, QStringLiteral("Первая строка\nВторая строка"));
}

QTEST_MAIN(TestQtUi)
#include "tst_qtui.moc"
