#include <QTest>

class TstPackages : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstPackages)
#include "tst_packages.moc"
