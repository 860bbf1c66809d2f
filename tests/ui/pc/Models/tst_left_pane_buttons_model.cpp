// The main window's left-pane buttons: which exist, their order, the view
// shown at start and the view stored for the next sign-in.

#include "Models/left_pane_buttons_model.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using Models::LeftPaneButtonsModel;
using Models::LeftPaneButtonsSortModel;

namespace {

using Values = QMap<int, QString>;

// Builds a configuration from id and text pairs: each pair becomes one value element whose text is
// HTML-escaped and UTF-8 encoded, so markup in a value reaches the parser as plain text (see the
// "position not a number" row). QMap iterates in ascending key order, so equal maps give the same
// XML. Each test keeps the returned object alive for as long as its model exists.
std::unique_ptr<Vyx::Configuration::Config> configuration(const Values& values)
{
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += "<value id=\"" + QByteArray::number(it.key()) + "\">" + it.value().toHtmlEscaped().toUtf8() + "</value>";
    xml += "</configuration>";
    return std::make_unique<Vyx::Configuration::Config>(xml, QString());
}

// The buttons' names as the sort proxy orders them.
QStringList sortedNames(LeftPaneButtonsModel& model)
{
    // The tester is attached before the source is set and before sorting, so it also checks the
    // changes that attaching and sorting make to the proxy.
    LeftPaneButtonsSortModel sorted(nullptr);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.setSourceModel(&model);
    sorted.sort(0);
    QStringList names;
    // Rows are read in proxy order and turned back into names through the type role, so the list
    // shows the sort and not the source's row order.
    for (int row = 0; row < sorted.rowCount(); ++row)
        names << LeftPaneButtonsModel::buttonName(
            sorted.index(row, 0).data(LeftPaneButtonsModel::ButtonTypeRole).toInt());
    return names;
}

// Writes the user-scope key that the start-view and storing tests check; an empty string is
// written as it is, which is how init clears it.
void storeLeftPane(const QString& name)
{
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("mainWindow/leftpane"), name);
}

// Reads the same key back as text; an unset key gives an empty string.
QString storedLeftPane()
{
    return Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("mainWindow/leftpane")).toString();
}

} // namespace

class TestLeftPaneButtonsModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before every data row, so a view stored by
    // one case does not reach the next.
    void init() { storeLeftPane(QString()); }
    void positions_data();
    void positions();
    void equalPositionsShowBoth();
    void rolesAndToolTips();
    void startView_data();
    void startView();
    void confNameToButtonType_data();
    void confNameToButtonType();
    void lastActiveViewIsStored_data();
    void lastActiveViewIsStored();
    void withoutConfiguration();
    void absentAreasHaveNoButton_data();
    void absentAreasHaveNoButton();
};

void TestLeftPaneButtonsModel::positions_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("positions");
    // The full set, in the order expected when every optional button is enabled and none has a
    // configured position.
    const QStringList all{"contacts", "rooms", "history", "dialpad", "directory", "web-button"};
    // With no values only three buttons exist, and they take positions 1 to 3 in row order.
    QTest::newRow("only the fixed buttons")
        << Values{} << QStringList{"contacts", "history", "dialpad"} << QList<int>{1, 2, 3};
    QTest::newRow("all present, all positions 0")
        << Values{{62, "true"}, {157, "true"}, {421, "true"}} << all << QList<int>{1, 2, 3, 4, 5, 6};
    // This single value is enough to bring in the rooms button, which sorts second.
    QTest::newRow("rooms through my room alone")
        << Values{{63, "true"}} << QStringList{"contacts", "rooms", "history", "dialpad"} << QList<int>{1, 2, 3, 4};
    // The example: configured positions do not move the running default.
    QTest::newRow("history configured to 5")
        << Values{{62, "true"}, {17, "0"}, {18, "0"}, {19, "5"}, {20, "0"}}
        << QStringList{"contacts", "rooms", "dialpad", "history"} << QList<int>{1, 2, 3, 5};
    // The proxy order comes out fully reversed, yet the position role read in source row order
    // still gives 1 to 6.
    QTest::newRow("all configured in reverse")
        << Values{{62, "true"}, {157, "true"}, {421, "true"}, {17, "6"}, {18, "5"},
                  {19, "4"},    {20, "3"},     {21, "2"},     {22, "1"}}
        << QStringList{"web-button", "directory", "dialpad", "history", "rooms", "contacts"}
        << QList<int>{1, 2, 3, 4, 5, 6};
    // Positions given for buttons that do not exist leave the three fixed buttons at 1 to 3.
    QTest::newRow("position of an absent button ignored")
        << Values{{21, "1"}, {22, "1"}} << QStringList{"contacts", "history", "dialpad"} << QList<int>{1, 2, 3};
    // Values that do not parse as numbers, including escaped markup, count as no position.
    QTest::newRow("position not a number")
        << Values{{17, "<b>x</b>"}, {19, "-"}} << QStringList{"contacts", "history", "dialpad"} << QList<int>{1, 2, 3};
}

void TestLeftPaneButtonsModel::positions()
{
    QFETCH(Values, values);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, positions);
    const auto config = configuration(values);
    LeftPaneButtonsModel model(config.get(), nullptr);
    // The tester watches the source model for the whole test and reports inconsistent rows or
    // indexes as QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(sortedNames(model), order);
    QList<int> got;
    // Positions are read in source row order, so this checks the numbers the model assigns, while
    // sortedNames checks the order.
    for (int row = 0; row < model.rowCount(); ++row)
        got << model.index(row, 0).data(LeftPaneButtonsModel::PositionRole).toInt();
    QCOMPARE(got, positions);
}

// Two position values are both 1, and both of their buttons must still show.
void TestLeftPaneButtonsModel::equalPositionsShowBoth()
{
    const auto config = configuration({{157, "true"}, {17, "3"}, {19, "4"}, {20, "1"}, {21, "1"}});
    LeftPaneButtonsModel model(config.get(), nullptr);
    const QStringList names = sortedNames(model);
    QCOMPARE(names.size(), 4);
    // The tied pair may come out in either order, so the first two names are compared as a set and
    // only the rest in order.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cbegin() + 2), (QSet<QString>{"dialpad", "directory"}));
    QCOMPARE(names.mid(2), (QStringList{"contacts", "history"}));
}

void TestLeftPaneButtonsModel::rolesAndToolTips()
{
    const auto config = configuration({{62, "true"}, {157, "true"}, {421, "true"}});
    LeftPaneButtonsModel model(config.get(), nullptr);
    // Role 292 must be exposed to QML as buttonType, and the display role keeps Qt's default name.
    QCOMPARE(model.roleNames().value(292), QByteArray("buttonType"));
    QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    // Indexed by button type and not by row: each row is looked up through its type role, so the
    // checks hold whatever order the rows have.
    const QStringList images{"qrc:/windows/MainWindow/lp_contacts",  "qrc:/windows/MainWindow/lp_ownroom",
                             "qrc:/windows/MainWindow/lp_history",   "qrc:/windows/MainWindow/lp_dialpad",
                             "qrc:/windows/MainWindow/lp_directory", "qrc:/windows/MainWindow/lp_extapp"};
    // Two types have an empty tool tip, and the loop checks that the model reports them as empty.
    const QStringList tips{"Contacts", "", "Communication History", "Dialpad", "Directory", ""};
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const int type = index.data(292).toInt();
        QCOMPARE(index.data(Qt::DisplayRole).toString(), images.at(type));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), tips.at(type));
        QCOMPARE(model.getToolTip(type), tips.at(type));
    }
    // A type past the last one, or a negative one, gives an empty tip rather than failing.
    QCOMPARE(model.getToolTip(6), QString());
    QCOMPARE(model.getToolTip(-1), QString());
    // Qt::UserRole is not served, so its data is an invalid QVariant.
    QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
}

void TestLeftPaneButtonsModel::startView_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("view");
    // With nothing stored and no default, the start view is contacts.
    QTest::newRow("nothing stored, no default") << Values{} << "" << int(LeftPaneButtonsModel::ContactsButton);
    QTest::newRow("configured default") << Values{{16, "dialpad"}} << "" << int(LeftPaneButtonsModel::DialpadButton);
    QTest::newRow("stored wins over default")
        << Values{{16, "dialpad"}} << "history" << int(LeftPaneButtonsModel::HistoryButton);
    // The stored name has no button. The fallback is the first button, contacts, even though this
    // row also carries the value the "configured default" row uses.
    QTest::newRow("stored name that is gone: first button")
        << Values{{16, "dialpad"}, {19, "0"}} << "web-button" << int(LeftPaneButtonsModel::ContactsButton);
    // The fallback is the first button by position and not by row: here the dial pad comes first,
    // so it is the start view rather than contacts.
    QTest::newRow("stored name gone, first button by position")
        << Values{{17, "5"}, {19, "6"}, {20, "1"}} << "directory" << int(LeftPaneButtonsModel::DialpadButton);
    // A stored name containing markup is just an unknown name and falls back like one.
    QTest::newRow("hostile stored name") << Values{} << "<script>alert(1)</script>"
                                         << int(LeftPaneButtonsModel::ContactsButton);
    QTest::newRow("rooms through my room") << Values{{63, "true"}} << "rooms" << int(LeftPaneButtonsModel::RoomsButton);
    // In the rows named "through 62 only", a stored or default rooms view is not used; the choice
    // passes to the configured default, or else to the first other button by position.
    QTest::newRow("rooms through 62 only: the configured default")
        << Values{{62, "true"}, {16, "history"}} << "rooms" << int(LeftPaneButtonsModel::HistoryButton);
    // The default is rooms itself, so the first other button, contacts, is taken.
    QTest::newRow("rooms through 62 only, default is rooms: first other button")
        << Values{{62, "true"}, {16, "rooms"}} << "" << int(LeftPaneButtonsModel::ContactsButton);
    // Rooms would be first by position, so the next button by position, history, is taken.
    QTest::newRow("rooms through 62 only, rooms first, no default: first other button")
        << Values{{62, "true"}, {18, "1"}, {17, "3"}} << "rooms" << int(LeftPaneButtonsModel::HistoryButton);
    // The default names a button that does not exist, so the first other button, contacts, is
    // taken.
    QTest::newRow("rooms through 62 only, default gone: first other button")
        << Values{{62, "true"}, {16, "directory"}, {18, "1"}} << "rooms" << int(LeftPaneButtonsModel::ContactsButton);
}

void TestLeftPaneButtonsModel::startView()
{
    QFETCH(Values, values);
    QFETCH(QString, stored);
    QFETCH(int, view);
    // Written before the model is built, as a previous sign-in would have left it.
    storeLeftPane(stored);
    const auto config = configuration(values);
    LeftPaneButtonsModel model(config.get(), nullptr);
    QCOMPARE(model.lastActiveView(), view);
}

// A view whose area the session's server does not carry (history over
// XMPP) has no button, whatever the configuration and the stored view say.
void TestLeftPaneButtonsModel::absentAreasHaveNoButton_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QList<int>>("absent");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("view");
    // Copied to a plain int so that it can go into the QList<int> literals below.
    const int history = LeftPaneButtonsModel::HistoryButton;
    QTest::newRow("nothing absent") << Values{} << QList<int>{} << "" << QStringList{"contacts", "history", "dialpad"}
                                    << int(LeftPaneButtonsModel::ContactsButton);
    // A type listed as absent loses its button, and the remaining buttons keep their order.
    QTest::newRow("history absent") << Values{} << QList<int>{history} << "" << QStringList{"contacts", "dialpad"}
                                    << int(LeftPaneButtonsModel::ContactsButton);
    // A stored view whose type is absent is not used; the start view falls back to the first
    // remaining button.
    QTest::newRow("history stored, absent: the first button")
        << Values{} << QList<int>{history} << "history" << QStringList{"contacts", "dialpad"}
        << int(LeftPaneButtonsModel::ContactsButton);
    // The dial pad takes the running default 1, the contacts are at 2.
    QTest::newRow("history the configured default and first, absent: the first by position")
        << Values{{16, "history"}, {19, "1"}, {17, "2"}} << QList<int>{history} << ""
        << QStringList{"dialpad", "contacts"} << int(LeftPaneButtonsModel::DialpadButton);
    // Only the listed type goes; rooms and directory stay, and the stored directory view is used.
    QTest::newRow("history absent, rooms and directory stay")
        << Values{{63, "true"}, {157, "true"}} << QList<int>{history} << "directory"
        << QStringList{"contacts", "rooms", "dialpad", "directory"} << int(LeftPaneButtonsModel::DirectoryButton);
    // Types outside the known range are ignored rather than removing anything.
    QTest::newRow("an unknown type absent changes nothing")
        << Values{} << QList<int>{-1, 6, 99} << "" << QStringList{"contacts", "history", "dialpad"}
        << int(LeftPaneButtonsModel::ContactsButton);
}

void TestLeftPaneButtonsModel::absentAreasHaveNoButton()
{
    QFETCH(Values, values);
    QFETCH(QList<int>, absent);
    QFETCH(QString, stored);
    QFETCH(QStringList, order);
    QFETCH(int, view);
    storeLeftPane(stored);
    const auto config = configuration(values);
    // The third argument lists the button types to leave out.
    LeftPaneButtonsModel model(config.get(), nullptr, absent);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(sortedNames(model), order);
    QCOMPARE(model.lastActiveView(), view);
}

void TestLeftPaneButtonsModel::confNameToButtonType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("contacts") << "contacts" << 0;
    QTest::newRow("rooms") << "rooms" << 1;
    QTest::newRow("history") << "history" << 2;
    QTest::newRow("dialpad") << "dialpad" << 3;
    QTest::newRow("directory") << "directory" << 4;
    QTest::newRow("web button") << "web-button" << 5;
    // Unknown names give 0, the same as contacts, so this result alone cannot tell an unknown name
    // from contacts.
    QTest::newRow("unknown name") << "calendar" << 0;
    // The match is case-sensitive: a name in capitals is unknown.
    QTest::newRow("name in capitals") << "HISTORY" << 0;
    // An empty name is unknown too, and gives 0.
    QTest::newRow("empty") << "" << 0;
}

void TestLeftPaneButtonsModel::confNameToButtonType()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    // All optional buttons are enabled, so every known name has a button to map to.
    const auto config = configuration({{62, "true"}, {157, "true"}, {421, "true"}});
    LeftPaneButtonsModel model(config.get(), nullptr);
    QCOMPARE(model.confNameToButtonType(name), type);
}

void TestLeftPaneButtonsModel::lastActiveViewIsStored_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("stored");
    QTest::newRow("dial pad") << 3 << "dialpad";
    QTest::newRow("history") << 2 << "history";
    // Setting a view whose button does not exist ends with an empty stored value, not the contacts
    // value written before.
    QTest::newRow("absent directory") << 4 << "";
    // A type that no button has is treated the same way.
    QTest::newRow("no such type") << 42 << "";
}

void TestLeftPaneButtonsModel::lastActiveViewIsStored()
{
    QFETCH(int, view);
    QFETCH(QString, stored);
    // Contacts is stored first, so an empty result can only mean the value was overwritten and not
    // simply left unset.
    storeLeftPane(QStringLiteral("contacts"));
    const auto config = configuration({});
    {
        // The model is destroyed at the end of this scope, before the setting is read, so the
        // check sees any write made up to its destruction.
        LeftPaneButtonsModel model(config.get(), nullptr);
        model.setLastActiveView(view);
    }
    QCOMPARE(storedLeftPane(), stored);
    if (!stored.isEmpty()) {
        // The next sign-in starts there.
        LeftPaneButtonsModel again(config.get(), nullptr);
        // A new model built on the same configuration starts on the stored view.
        QCOMPARE(again.lastActiveView(), view);
    }
}

void TestLeftPaneButtonsModel::withoutConfiguration()
{
    storeLeftPane(QStringLiteral("history"));
    {
        // Built without a configuration, the model has no rows, start view 0 and an empty default
        // name.
        LeftPaneButtonsModel model(nullptr, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.lastActiveView(), 0);
        QCOMPARE(model.getConfDefaultButtonAsString(), QString());
        // On an empty model index(0, 0) is invalid, and so is its data.
        QVERIFY(!model.data(model.index(0, 0)).isValid());
    }
    // By the time this model is gone, the history value stored before it has been cleared.
    QCOMPARE(storedLeftPane(), QString());
}

QTEST_GUILESS_MAIN(TestLeftPaneButtonsModel)
#include "tst_left_pane_buttons_model.moc"
