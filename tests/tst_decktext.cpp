#include <QTest>

class TstDecktext : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstDecktext)
#include "tst_decktext.moc"
