#include <Vyx/Controllers/DataForm.h>

#include <QtTest>

using Vyx::Controllers::DataForm;

// The field types of a form and their names on the wire, read and written
// by the client and by the XMPP back end alike; names from outside that are
// no type's.
class TestDataFormFieldTypes : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void unknownNames_data();
    void unknownNames();
    void typeOfNoName();
};

void TestDataFormFieldTypes::names_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("boolean") << int(DataForm::Field::BooleanField) << QStringLiteral("boolean");
    QTest::newRow("fixed") << int(DataForm::Field::FixedField) << QStringLiteral("fixed");
    QTest::newRow("hidden") << int(DataForm::Field::HiddenField) << QStringLiteral("hidden");
    QTest::newRow("jid-multi") << int(DataForm::Field::JidMultiField) << QStringLiteral("jid-multi");
    QTest::newRow("jid-single") << int(DataForm::Field::JidSingleField) << QStringLiteral("jid-single");
    QTest::newRow("list-multi") << int(DataForm::Field::ListMultiField) << QStringLiteral("list-multi");
    QTest::newRow("list-single") << int(DataForm::Field::ListSingleField) << QStringLiteral("list-single");
    QTest::newRow("text-multi") << int(DataForm::Field::TextMultiField) << QStringLiteral("text-multi");
    QTest::newRow("text-private") << int(DataForm::Field::TextPrivateField) << QStringLiteral("text-private");
    QTest::newRow("text-single") << int(DataForm::Field::TextSingleField) << QStringLiteral("text-single");
}

// Each type has its name, and the name reads back as the type.
void TestDataFormFieldTypes::names()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(DataForm::Field::typeName(DataForm::Field::Type(type)), name);
    DataForm::Field::Type read
        = type == DataForm::Field::FixedField ? DataForm::Field::BooleanField : DataForm::Field::FixedField;
    QVERIFY(DataForm::Field::typeOfName(name, &read));
    QCOMPARE(int(read), type);
    QVERIFY(DataForm::Field::typeOfName(name, nullptr));
}

void TestDataFormFieldTypes::unknownNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty") << QString();
    QTest::newRow("another case") << QStringLiteral("Boolean");
    QTest::newRow("upper case") << QStringLiteral("TEXT-SINGLE");
    QTest::newRow("space before") << QStringLiteral(" hidden");
    QTest::newRow("space after") << QStringLiteral("hidden ");
    QTest::newRow("a longer name") << QStringLiteral("text-single-x");
    QTest::newRow("a prefix") << QStringLiteral("text");
    QTest::newRow("underscore") << QStringLiteral("text_single");
    QTest::newRow("a newer type") << QStringLiteral("media");
    QTest::newRow("control character") << (QStringLiteral("fixed") + QChar(0x00));
    QTest::newRow("markup") << QStringLiteral("<b>boolean</b>");
    QTest::newRow("huge") << QString(100000, QLatin1Char('x'));
}

// A name of no type is told as such and leaves the type as it was.
void TestDataFormFieldTypes::unknownNames()
{
    QFETCH(QString, name);
    DataForm::Field::Type read = DataForm::Field::JidMultiField;
    QVERIFY(!DataForm::Field::typeOfName(name, &read));
    QCOMPARE(read, DataForm::Field::JidMultiField);
    QVERIFY(!DataForm::Field::typeOfName(name, nullptr));
}

// A value outside the types (a form of a newer library cast to ours) is
// written as a single line of text.
void TestDataFormFieldTypes::typeOfNoName()
{
    QCOMPARE(DataForm::Field::typeName(DataForm::Field::Type(99)), QStringLiteral("text-single"));
    QCOMPARE(DataForm::Field::typeName(DataForm::Field::Type(-1)), QStringLiteral("text-single"));
}

QTEST_APPLESS_MAIN(TestDataFormFieldTypes)
#include "tst_data_form_field_types.moc"
