// The call buttons under the main window's dial pad: which actions get one,
// their order and the default one.

#include "Models/dialpad_buttons_model.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/Source.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using Models::DialpadButtonsModel;
using Vyx::Actions::Action;

namespace {

// A source offering a fixed list of actions, changeable while watched.
class FixedSource : public Vyx::Actions::Source
{
public:
    explicit FixedSource(QList<Action::Id> ids)
        : m_Ids(std::move(ids))
    {}
    QList<Action::Id> getActions() const override { return m_Ids; }
    int getSourceType() const override { return ContactSource; }
    // Replaces the list before emitting actionsChanged, so a provider that reads getActions on the
    // signal sees the new ids.
    void setActions(QList<Action::Id> ids)
    {
        m_Ids = std::move(ids);
        emit actionsChanged();
    }

private:
    QList<Action::Id> m_Ids;
};

// Ids are read through the provider's IdRole; the data rows pair Action::Call with 4, DapiCall
// with 5 and VideoCall with 6.
QList<int> ids(const DialpadButtonsModel& model)
{
    QList<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(Vyx::Actions::Provider::IdRole).toInt();
    return out;
}

// Role 348 is named isDefaultAction, as roleNames checks.
QList<bool> defaults(const DialpadButtonsModel& model)
{
    QList<bool> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(348).toBool();
    return out;
}

} // namespace

// Registers QList<Action::Id> as a metatype so it can serve as a QTest column type.
Q_DECLARE_METATYPE(QList<Action::Id>)

class TestDialpadButtonsModel : public QObject
{
    Q_OBJECT

private slots:
    void orderAndDefault_data();
    void orderAndDefault();
    void followsTheSource();
    void roleNames();
};

// Buttons go only to Call, DapiCall and VideoCall, and only Call is the default. The order depends
// on the set: with two, call comes before video or phone and video before phone; with all three,
// video comes first, then call, then phone, whatever order the source offers.
void TestDialpadButtonsModel::orderAndDefault_data()
{
    QTest::addColumn<QList<Action::Id>>("offered");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<bool>>("isDefault");
    QTest::newRow("call alone") << QList<Action::Id>{Action::Call} << QList<int>{4} << QList<bool>{true};
    QTest::newRow("video call alone") << QList<Action::Id>{Action::VideoCall} << QList<int>{6} << QList<bool>{true};
    QTest::newRow("call and video call") << QList<Action::Id>{Action::VideoCall, Action::Call} << QList<int>{4, 6}
                                         << QList<bool>{true, false};
    QTest::newRow("call from phone and call")
        << QList<Action::Id>{Action::DapiCall, Action::Call} << QList<int>{4, 5} << QList<bool>{true, false};
    QTest::newRow("video call and call from phone: no default")
        << QList<Action::Id>{Action::VideoCall, Action::DapiCall} << QList<int>{6, 5} << QList<bool>{false, false};
    QTest::newRow("all three, call in the middle")
        << QList<Action::Id>{Action::Call, Action::DapiCall, Action::VideoCall} << QList<int>{6, 4, 5}
        << QList<bool>{false, true, false};
    QTest::newRow("all three in another order") << QList<Action::Id>{Action::DapiCall, Action::VideoCall, Action::Call}
                                                << QList<int>{6, 4, 5} << QList<bool>{false, true, false};
    // Other actions are filtered out, and the Call among them still gets its default button.
    QTest::newRow("other actions never get a button")
        << QList<Action::Id>{Action::Chat, Action::Call, Action::ViewProfile, Action::Share, Action::AnswerCall}
        << QList<int>{4} << QList<bool>{true};
    QTest::newRow("nothing to call with")
        << QList<Action::Id>{Action::Chat, Action::Email} << QList<int>{} << QList<bool>{};
}

void TestDialpadButtonsModel::orderAndDefault()
{
    QFETCH(QList<Action::Id>, offered);
    QFETCH(QList<int>, order);
    QFETCH(QList<bool>, isDefault);
    FixedSource source(offered);
    Vyx::Actions::Provider provider;
    provider.setActionSource(&source);
    // The tester watches the model before setSourceModel, so the change of source is checked too.
    DialpadButtonsModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(&provider);
    // The expected orders below are read after this ascending sort on column 0.
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(ids(model), order);
    QCOMPARE(defaults(model), isDefault);
}

// After one sort call the model keeps following the source: each setActions changes the rows,
// order and default, and dropping the source empties the model.
void TestDialpadButtonsModel::followsTheSource()
{
    FixedSource source({Action::Call});
    Vyx::Actions::Provider provider;
    provider.setActionSource(&source);
    DialpadButtonsModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(&provider);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(ids(model), QList<int>{4});
    source.setActions({Action::Call, Action::DapiCall, Action::VideoCall});
    QCOMPARE(ids(model), (QList<int>{6, 4, 5}));
    source.setActions({Action::DapiCall, Action::Call});
    QCOMPARE(ids(model), (QList<int>{4, 5}));
    QCOMPARE(defaults(model), (QList<bool>{true, false}));
    // The cast gives nullptr the Source* type for setActionSource.
    provider.setActionSource(static_cast<Vyx::Actions::Source*>(nullptr));
    QCOMPARE(model.rowCount(), 0);
}

void TestDialpadButtonsModel::roleNames()
{
    Vyx::Actions::Provider provider;
    DialpadButtonsModel model(nullptr);
    model.setSourceModel(&provider);
    QCOMPARE(model.roleNames().value(348), QByteArray("isDefaultAction"));
    QCOMPARE(model.roleNames().value(Vyx::Actions::Provider::ActionRole), QByteArray("action"));
    // The root index has no default flag and gives an invalid variant.
    QVERIFY(!model.data(QModelIndex(), 348).isValid());
}

QTEST_GUILESS_MAIN(TestDialpadButtonsModel)
#include "tst_dialpad_buttons_model.moc"
