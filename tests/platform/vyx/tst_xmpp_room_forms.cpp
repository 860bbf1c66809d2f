// Room configuration forms on the envelope and back, per room: fields of
// types the form standard does not name go hidden and leave with their own
// type again; hostile lists and fields are read as far as they hold.
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppRoomForms.h>

#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
using Vyx::Controllers::DataForm;
using Vyx::Controllers::XmppRoomForms;

namespace {

// Two room addresses, so that what is remembered for one room can be checked against the other.
const QString Lobby = QStringLiteral("lobby@conference.example.org");
const QString Hall = QStringLiteral("hall@conference.example.org");

// Builds one field record as the envelope carries it: key, type and value under the vocabulary's
// field names. When no value is given, an invalid QVariant is still stored under the value key.
QVariantMap field(const QString& var, const QString& type, const QVariant& value = QVariant())
{
    return {{ChatsWords::Field::Var, var}, {ChatsWords::Field::Type, type}, {ChatsWords::Field::Value, value}};
}

// Returns the type of the first record whose key equals var. "(none)" means no record had that
// key, which keeps it distinct from a record whose type is empty.
QString typeOf(const QVariantList& fields, const QString& var)
{
    for (const QVariant& item : fields)
        if (item.toMap().value(ChatsWords::Field::Var).toString() == var)
            return item.toMap().value(ChatsWords::Field::Type).toString();
    return QStringLiteral("(none)");
}

} // namespace

// Each _data slot feeds rows to the slot of the same name without the suffix; that slot reads each
// column with QFETCH.
class TestXmppRoomForms : public QObject
{
    Q_OBJECT

private slots:
    void unknownTypesPerRoom();
    void unknownTypesReplaced();
    void hostileFields_data();
    void hostileFields();
    void values_data();
    void values();
    void options_data();
    void options();
};

// A room's unknown field types go back to that room only.
void TestXmppRoomForms::unknownTypesPerRoom()
{
    // Unknown types are remembered inside this XmppRoomForms object, room by room, so a form must
    // be written through the same object that read it.
    XmppRoomForms forms;
    // x-demo-theme is not a standard type, so the test expects the field to come out as
    // HiddenField with its real type kept for Lobby. text-single is standard and keeps its type.
    const DataForm lobby = forms.read(Lobby, QVariantList{field("x-theme", "x-demo-theme", "dark"),
                                                          field("muc#roomconfig_roomname", "text-single", "Lobby")});
    QCOMPARE(lobby.fields().size(), 2);
    // Index 0 is x-theme, so the read also keeps the order of the fields.
    QCOMPARE(lobby.fields().at(0).type(), DataForm::Field::HiddenField);
    // Hall's x-theme is already hidden, so there is nothing unknown to remember for Hall, and
    // reading Hall must leave Lobby's memory as it was.
    const DataForm hall = forms.read(Hall, QVariantList{field("x-theme", "hidden", "light")});
    // write is called once per check, so writing a room's form does not use up what was remembered
    // for it.
    QCOMPARE(typeOf(forms.write(Lobby, lobby), "x-theme"), QStringLiteral("x-demo-theme"));
    QCOMPARE(typeOf(forms.write(Lobby, lobby), "muc#roomconfig_roomname"), QStringLiteral("text-single"));
    QCOMPARE(typeOf(forms.write(Hall, hall), "x-theme"), QStringLiteral("hidden"));
    // A room never read: its hidden fields are plain hidden ones.
    QCOMPARE(typeOf(forms.write(QStringLiteral("other@conference.example.org"), lobby), "x-theme"),
             QStringLiteral("hidden"));
}

// The room's next form replaces what the last one said.
void TestXmppRoomForms::unknownTypesReplaced()
{
    XmppRoomForms forms;
    forms.read(Lobby, QVariantList{field("x-theme", "x-demo-theme")});
    // The second read of the same room drops the earlier x-demo-theme and remembers only x-new's
    // type.
    const DataForm again = forms.read(Lobby, QVariantList{field("x-theme", "hidden"), field("x-new", "x-other")});
    QCOMPARE(typeOf(forms.write(Lobby, again), "x-theme"), QStringLiteral("hidden"));
    QCOMPARE(typeOf(forms.write(Lobby, again), "x-new"), QStringLiteral("x-other"));
}

// fields is the whole raw value handed to read; kept is the list of keys expected to survive, in
// order.
void TestXmppRoomForms::hostileFields_data()
{
    QTest::addColumn<QVariant>("fields");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none") << QVariant() << QStringList();
    // A plain string where a list belongs gives an empty form.
    QTest::newRow("no list") << QVariant(QStringLiteral("fields")) << QStringList();
    // Entries that are not maps are dropped, and so is a nested list.
    QTest::newRow("items that are no map") << QVariant(QVariantList{1, "x", QVariantList{"a"}}) << QStringList();
    // A record with an empty key is dropped; the records after it are still read.
    QTest::newRow("no key") << QVariant(QVariantList{field("", "text-single"), field("a", "boolean")})
                            << QStringList{"a"};
    QTest::newRow("markup key kept as text")
        << QVariant(QVariantList{field("<b>k</b>", "text-single")}) << QStringList{"<b>k</b>"};
    // A map with only a key and no type is still kept.
    QTest::newRow("no type: a text") << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Var, "t"}}})
                                     << QStringList{"t"};
    // 2000 fields all survive in order, so no cap below that count applies.
    QVariantList many;
    for (int i = 0; i < 2000; ++i)
        many << field(QString::number(i), "text-single");
    QStringList manyKeys;
    for (int i = 0; i < 2000; ++i)
        manyKeys << QString::number(i);
    QTest::newRow("many") << QVariant(many) << manyKeys;
}

void TestXmppRoomForms::hostileFields()
{
    QFETCH(QVariant, fields);
    QFETCH(QStringList, kept);
    XmppRoomForms forms;
    const DataForm form = forms.read(Lobby, fields);
    QStringList keys;
    for (const DataForm::Field& f : form.fields())
        keys << f.key();
    QCOMPARE(keys, kept);
    // One written record per kept field: writing neither adds fields nor drops them.
    QCOMPARE(forms.write(Lobby, form).size(), kept.size());
}

// type and value go into the field; expected is the value after reading and also after writing
// back; typeBack is the type written back.
void TestXmppRoomForms::values_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("typeBack");
    QTest::newRow("boolean") << "boolean" << QVariant(true) << QVariant(true) << "boolean";
    // Text "1" reads as true, "false" as false, and "<x>" as true.
    QTest::newRow("boolean as text") << "boolean" << QVariant("1") << QVariant(true) << "boolean";
    QTest::newRow("boolean from \"false\"") << "boolean" << QVariant("false") << QVariant(false) << "boolean";
    QTest::newRow("boolean from markup") << "boolean" << QVariant("<x>") << QVariant(true) << "boolean";
    QTest::newRow("jid-multi") << "jid-multi" << QVariant(QStringList{"a@b.c"}) << QVariant(QStringList{"a@b.c"})
                               << "jid-multi";
    // A single text for text-multi becomes a one-item list.
    QTest::newRow("text-multi from text")
        << "text-multi" << QVariant("one") << QVariant(QStringList{"one"}) << "text-multi";
    QTest::newRow("text from a number") << "text-single" << QVariant(42) << QVariant("42") << "text-single";
    // Control characters in text pass through unchanged.
    QTest::newRow("text with controls") << "text-single" << QVariant("a\x01\nb") << QVariant("a\x01\nb")
                                        << "text-single";
    QTest::newRow("unknown type: hidden, sent back") << "x-custom" << QVariant("v") << QVariant("v") << "x-custom";
    // A 600-character unknown type is written back cut to 256 characters; the value is unchanged.
    QTest::newRow("huge unknown type cut")
        << QString(600, QLatin1Char('t')) << QVariant("v") << QVariant("v") << QString(256, QLatin1Char('t'));
    // Markup in a type is treated as just another unknown type and is returned as it came.
    QTest::newRow("markup type") << "<script>" << QVariant("v") << QVariant("v") << "<script>";
}

void TestXmppRoomForms::values()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, typeBack);
    XmppRoomForms forms;
    const DataForm form = forms.read(Lobby, QVariantList{field("f", type, value)});
    QCOMPARE(form.fields().size(), 1);
    QCOMPARE(form.fields().first().value(), expected);
    const QVariantList back = forms.write(Lobby, form);
    QCOMPARE(typeOf(back, "f"), typeBack);
    // What is written back is the read value, not the raw one. For example, "1" sent as a boolean
    // comes back as true.
    QCOMPARE(back.first().toMap().value(ChatsWords::Field::Value), expected);
    // The static reading without a room tells the same unknown type.
    QHash<QString, QString> unknown;
    // Only the unknown map filled by fromVariant matters here, so the returned form is discarded.
    // toVariant with that map must give the same type as the per-room path.
    XmppRoomForms::fromVariant(QVariantList{field("f", type, value)}, &unknown);
    QCOMPARE(XmppRoomForms::toVariant(form, unknown).first().toMap().value(ChatsWords::Field::Type).toString(),
             typeBack);
}

// options is the raw options value; kept is how many options are expected to survive.
void TestXmppRoomForms::options_data()
{
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<int>("kept");
    QTest::newRow("pairs") << QVariant(QVariantList{QVariantList{"One", "1"}, QVariantList{"Two", "2"}}) << 2;
    QTest::newRow("no list") << QVariant("1") << 0;
    // Options with one item or three items, and a bare string, are all dropped.
    QTest::newRow("not pairs") << QVariant(QVariantList{QVariantList{"a"}, QVariantList{"a", "b", "c"}, "x"}) << 0;
    // A bad option does not spoil a good one in the same list, and a markup label is kept.
    QTest::newRow("mixed") << QVariant(QVariantList{QVariantList{"a"}, QVariantList{"<b>", "2"}}) << 1;
}

void TestXmppRoomForms::options()
{
    QFETCH(QVariant, options);
    QFETCH(int, kept);
    // A list-single field whose current value is "1", with the options from the row added under
    // the options key.
    QVariantMap f = field("l", "list-single", "1");
    f.insert(ChatsWords::Field::Options, options);
    XmppRoomForms forms;
    const DataForm form = forms.read(Lobby, QVariantList{f});
    QCOMPARE(form.fields().first().options().size(), kept);
    const QVariantList back = forms.write(Lobby, form);
    QCOMPARE(back.first().toMap().value(ChatsWords::Field::Options).toList().size(), kept);
    // Reading back what was written, even with no room, gives the same options as the first read:
    // the round trip keeps them.
    QCOMPARE(XmppRoomForms::fromVariant(back).fields().first().options(), form.fields().first().options());
}

QTEST_GUILESS_MAIN(TestXmppRoomForms)
#include "tst_xmpp_room_forms.moc"
