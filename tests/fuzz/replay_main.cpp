// Replays the kept inputs of one fuzz target as a Qt Test: every file of
// the folders named on the command line (the seed corpus and the inputs
// that once found a fault), one row each, in name order, through the
// target's check(). Qt Test's own options may follow the folders.
//
//     replay_sip_uri corpus/sip_uri regressions/sip_uri [-v2]

#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

QStringList g_Folders;

} // namespace

class ReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();
};

void ReplayTest::initTestCase()
{
    QVERIFY2(!g_Folders.isEmpty(), "name the folders of inputs to replay");
    int inputs = 0;
    for (const QString& folder : qAsConst(g_Folders)) {
        // A target without a regression yet has no folder of them.
        if (!QFileInfo::exists(folder))
            continue;
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder + QStringLiteral(" is no folder")));
        inputs += QDir(folder).entryList(QDir::Files).size();
    }
    // A seed corpus that went missing would pass with nothing replayed.
    QVERIFY2(inputs > 0, "no input to replay");
}

void ReplayTest::replay_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& folder : qAsConst(g_Folders)) {
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QDir(folder).dirName() + QLatin1Char('/') + entry.fileName())) << entry.filePath();
    }
}

void ReplayTest::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray input = file.readAll();
    FuzzSupport::check(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

int main(int argc, char** argv)
{
    // The leading arguments that are not options are the folders; the rest
    // goes to Qt Test.
    std::vector<char*> rest{argv[0]};
    int i = 1;
    for (; i < argc && argv[i][0] != '-'; ++i)
        g_Folders << QString::fromLocal8Bit(argv[i]);
    for (; i < argc; ++i)
        rest.push_back(argv[i]);
    FuzzSupport::ensureApplication();
    ReplayTest test;
    return QTest::qExec(&test, int(rest.size()), rest.data());
}

#include "replay_main.moc"
