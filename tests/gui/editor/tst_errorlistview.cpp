/*
 * Checks the error list view on a list of one error and one warning: each entry's colour is read
 * from the pixels of its painted rectangle, an icon exists for the name-list kind, and a left
 * click on the second entry emits entryClicked once with row 1. The entries are added after the
 * list is attached, so the view has to follow the list's changes.
 */
#include "gui/editor/errorlistview.h"
#include "testmain.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace checks;

class TestErrorListView : public QObject {
    Q_OBJECT
private slots:
    void showsAndReportsClicks();
};

void TestErrorListView::showsAndReportsClicks()
{
    ErrorList list;
    TErrorListView view;
    view.setErrorList(&list);
    view.resize(500, 120);
    list.addError(ErrorList::rowPrefix(Target::NameList, 1), QStringLiteral("Не указана фамилия работника"),
                  KindTableRow, Target::NameList, 1, 3, 7);
    list.addError(ErrorList::rowPrefix(Target::Positions, 1) + QStringLiteral("[Предупреждение] "),
                  QStringLiteral("Поле рекомендовано к заполнению"), KindTableRow, Target::Positions, 1, 13, 8);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Errors red, warnings blue (the current entry is drawn black on silver).
    view.setCurrentIndex(QModelIndex());
    // Grabs only the given row's rectangle from the viewport and scans every pixel from x = 20
    // onward, skipping the leftmost 20 pixels; it stops at the first pixel the predicate accepts.
    auto hasColour = [&](int row, auto test) {
        const QImage img = view.viewport()->grab(view.visualRect(list.index(row))).toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 20; x < img.width(); ++x)
                if (test(img.pixelColor(x, y)))
                    return true;
        return false;
    };
    // Loose thresholds that accept anti-aliased text, e.g. (200, 40, 40) counts as red, while grey
    // (120, 120, 120) is neither red nor blue.
    auto red = [](const QColor &c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    auto blue = [](const QColor &c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; };
    QVERIFY(hasColour(0, red));
    QVERIFY(!hasColour(0, blue));
    QVERIFY(hasColour(1, blue));
    QVERIFY(!TErrorListView::kindIcon(KindNameList).isNull());

    QSignalSpy clicked(&view, &TErrorListView::entryClicked);
    // Clicking the centre of row 1's rectangle should report that row, which is the first argument
    // of the first recorded signal.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(list.index(1)).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 1);
}

SOMRAT_TEST_MAIN(TestErrorListView)
#include "tst_errorlistview.moc"
