// The search field's filter takes the typed text literally.

#include <Vyx/Models/SearchFilter.h>

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Custom role holding each row's address; it is only searched when a test passes it to
// setFilterRoles together with Qt::DisplayRole.
const int AddressRole = Qt::UserRole + 7;

// Names (display role) and addresses (AddressRole) of the rows.
const QList<QPair<QString, QString>> Rows = {
    {QStringLiteral("Bob Baker"), QStringLiteral("+1 555 0102")},
    {QStringLiteral("Carol (Support)"), QStringLiteral("sip:carol@demo.tavo")},
    {QStringLiteral("a*b"), QStringLiteral("x")},
    {QStringLiteral("a.b"), QStringLiteral("x")},
    {QStringLiteral("axb"), QStringLiteral("x")},
    {QStringLiteral("back\\slash"), QStringLiteral("x")},
    {QStringLiteral("[lab]"), QStringLiteral("x")},
    {QString::fromUtf8("Zoë Ärger"), QStringLiteral("+44 20 7946 0107")},
};

// Reads the column-0 display text of every row the model currently shows, top to bottom, so a
// comparison checks both which rows pass and their order.
QStringList shown(const QAbstractItemModel* model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

} // namespace

class TestSearchFilter : public QObject
{
    Q_OBJECT

private slots:
    void typedTextIsLiteral_data();
    void typedTextIsLiteral();
    void rowsFollowTheSource();

private:
    QStandardItemModel* makeSource(QObject* parent) const;
};

// Builds a fresh model with one item per entry of Rows, the name as display text and the address
// under AddressRole; the caller deletes it.
QStandardItemModel* TestSearchFilter::makeSource(QObject* parent) const
{
    auto* source = new QStandardItemModel(parent);
    for (const auto& row : Rows) {
        auto* item = new QStandardItem(row.first);
        item->setData(row.second, AddressRole);
        source->appendRow(item);
    }
    return source;
}

// Each case gives the typed text, whether addresses are searched as well, and the names expected
// to remain, in source order.
void TestSearchFilter::typedTextIsLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("addresses");
    QTest::addColumn<QStringList>("rows");

    const QStringList all{"Bob Baker", "Carol (Support)", "a*b",   "a.b",
                          "axb",       "back\\slash",     "[lab]", QString::fromUtf8("Zoë Ärger")};
    QTest::newRow("empty: every row") << "" << false << all;
    QTest::newRow("name, other case") << "bob" << false << QStringList{"Bob Baker"};
    QTest::newRow("plus of a number") << "+1 555" << true << QStringList{"Bob Baker"};
    // Only the two addresses starting with '+' contain it, so the other rows stay hidden.
    QTest::newRow("plus alone") << "+" << true << QStringList{"Bob Baker", QString::fromUtf8("Zoë Ärger")};
    QTest::newRow("bracket") << "(" << false << QStringList{"Carol (Support)"};
    QTest::newRow("brackets around a word") << "(support)" << false << QStringList{"Carol (Support)"};
    QTest::newRow("star") << "a*b" << false << QStringList{"a*b"};
    // Of all names only "a*b" holds a '*', so the star must not act as a wildcard.
    QTest::newRow("star alone") << "*" << false << QStringList{"a*b"};
    // "axb" must stay hidden, showing the dot matches only a dot.
    QTest::newRow("dot") << "a.b" << false << QStringList{"a.b"};
    QTest::newRow("backslash") << "\\" << false << QStringList{"back\\slash"};
    QTest::newRow("square brackets") << "[lab]" << false << QStringList{"[lab]"};
    // No name holds '^' or '$', so anchors taken literally leave nothing.
    QTest::newRow("caret and dollar") << "^Bob$" << false << QStringList{};
    QTest::newRow("accented, other case")
        << QString::fromUtf8("zOË") << false << QStringList{QString::fromUtf8("Zoë Ärger")};
    QTest::newRow("address role") << "carol@demo" << true << QStringList{"Carol (Support)"};
    // Without AddressRole only display text is searched, so the same text finds nothing.
    QTest::newRow("address not searched") << "carol@demo" << false << QStringList{};
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('b')) << true << QStringList{};
    // A lone high surrogate matches no row and must not upset the model's consistency checks.
    QTest::newRow("unpaired surrogate") << QString(QChar(0xd800)) << true << QStringList{};
}

void TestSearchFilter::typedTextIsLiteral()
{
    QFETCH(QString, text);
    QFETCH(bool, addresses);
    QFETCH(QStringList, rows);

    QStandardItemModel* source = makeSource(this);
    Vyx::Models::SearchFilter filter;
    // Created before setSourceModel so the tester also watches the reset caused by attaching the
    // source.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.setSourceModel(source);
    if (addresses)
        filter.setFilterRoles({Qt::DisplayRole, AddressRole});
    // Despite the setter's name, the text is expected to be matched literally and
    // case-insensitively.
    filter.setFilterRegExp(text);
    QCOMPARE(shown(&filter), rows);
    // Back to nothing typed: every row again.
    filter.setFilterRegExp(QString());
    // All eight source rows return once the text is cleared.
    QCOMPARE(filter.rowCount(), Rows.size());
    delete source;
}

void TestSearchFilter::rowsFollowTheSource()
{
    QStandardItemModel* source = makeSource(this);
    Vyx::Models::SearchFilter filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.setSourceModel(source);
    filter.setFilterRegExp(QStringLiteral("a.b"));
    QCOMPARE(shown(&filter), QStringList{"a.b"});
    // "xa.by" contains "a.b" literally and must appear after it, keeping source order.
    source->appendRow(new QStandardItem(QStringLiteral("xa.by")));
    QCOMPARE(shown(&filter), (QStringList{"a.b", "xa.by"}));
    // Row 3 is "a.b"; once its text becomes "ab" the filter must drop it without being set again.
    source->item(3)->setText(QStringLiteral("ab"));
    QCOMPARE(shown(&filter), QStringList{"xa.by"});
    delete source;
}

// Runs the tests under a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestSearchFilter)
#include "tst_search_filter.moc"
