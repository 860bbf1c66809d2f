// Contacts' pictures as their records bring them: a record's "avatar" (the
// bytes of a PNG or JPEG) becomes the contact's picture; bytes that are no
// acceptable picture leave the default one, with a line in the log; a
// change without the field keeps the picture, one with empty bytes takes
// it away.

#include "log_capture.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <QtTest>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
using Level = Hyl::Core::Logging::ApacheLogger;

namespace {

// Draws an 8 by 8 image filled with one colour and saves it into a byte array in the named format,
// giving real PNG or JPEG bytes that should be accepted as a picture.
QByteArray encoded(QRgb colour, const char* format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Builds a 41-byte PNG start: the signature, an IHDR chunk header, the claimed width and height,
// then 17 zero bytes in place of the rest, so a reader of the header sees the claimed size while
// no pixels follow.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    char size[8];
    // PNG keeps sizes most significant byte first, so 100000 (0x000186A0) is written as 00 01 86
    // A0.
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    return bytes + QByteArray(size, 8) + QByteArray(17, '\0');
}

// The form the contact's avatar is expected to take: a data address whose base64 part is the
// unchanged record bytes.
QString address(const QByteArray& bytes, const QString& type)
{
    return QStringLiteral("data:image/%1;base64,").arg(type) + QString::fromLatin1(bytes.toBase64());
}

// A record with only an id and a name, so it carries no "avatar" unless one is added.
QVariantMap record(int id, const QString& name)
{
    return {{Vyx::Backend::Keys::Id, id}, {ContactsWords::Field::Name, name}};
}

} // namespace

class TestContactPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictureFromTheRecord_data();
    void pictureFromTheRecord();
};

void TestContactPictures::pictureFromTheRecord_data()
{
    QTest::addColumn<QVariant>("avatar"); // invalid: the record has no "avatar"
    QTest::addColumn<QString>("shown");
    // How many warnings mentioning "picture of contact 1" the batch should log.
    QTest::addColumn<int>("warnings");
    const QByteArray png = encoded(qRgb(200, 0, 0), "PNG");
    const QByteArray jpeg = encoded(qRgb(0, 0, 200), "JPEG");
    QTest::newRow("PNG") << QVariant(png) << address(png, "png") << 0;
    QTest::newRow("JPEG") << QVariant(jpeg) << address(jpeg, "jpeg") << 0;
    QTest::newRow("no avatar field") << QVariant() << QString() << 0;
    QTest::newRow("empty") << QVariant(QByteArray()) << QString() << 0;
    // Text, a header claiming a huge image, and 2 MB of bytes each leave no picture and expect one
    // warning.
    QTest::newRow("text, script") << QVariant(QByteArray("<script>alert(1)</script>")) << QString() << 1;
    QTest::newRow("100000 x 100000 claimed") << QVariant(pngClaiming(100000, 100000)) << QString() << 1;
    QTest::newRow("2 MB") << QVariant(QByteArray(2 * 1024 * 1024, 'x')) << QString() << 1;
    // A value that is not bytes at all expects no picture and no warning.
    QTest::newRow("not bytes but a list") << QVariant(QVariantList{1, 2}) << QString() << 0;
}

void TestContactPictures::pictureFromTheRecord()
{
    QFETCH(QVariant, avatar);
    QFETCH(QString, shown);
    QFETCH(int, warnings);

    Vyx::Contacts::Contacts contacts;
    auto* list = contacts.getModel(Vyx::Contacts::Contacts::ContactListModel);
    QVERIFY(list);
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sends a groups event with a count of 2, matching the two records the batch below brings.
    contacts.handleEvent({ContactsWords::Area,
                          ContactsWords::Event::Groups,
                          QString(),
                          {{ContactsWords::Field::Groups, QVariantList()},
                           {ContactsWords::Field::Favourites, QVariantList()},
                           {ContactsWords::Field::Count, 2}}});
    QVariantMap first = record(1, QStringLiteral("Pia"));
    if (avatar.isValid())
        first.insert(ContactsWords::Field::Avatar, avatar);
    // The capture starts only now, so warnings from the batch are counted and nothing logged
    // earlier.
    TestSupport::LogCapture log;
    contacts.handleEvent({ContactsWords::Area,
                          ContactsWords::Event::Batch,
                          QString(),
                          {{ContactsWords::Field::Contacts, QVariantList{first, record(2, QStringLiteral("Otto"))}}}});
    Vyx::Contacts::ContactPtr pia = contacts.getContact(1);
    QVERIFY(pia);
    QCOMPARE(pia->getPresence()->avatar(), shown);
    QCOMPARE(log.countAtLeast(Level::EWarning, QStringLiteral("picture of contact 1")), warnings);
    // The second record has no "avatar", so its picture stays empty in every row.
    QCOMPARE(contacts.getContact(2)->getPresence()->avatar(), QString());

    // A change brings a picture.
    const QByteArray png = encoded(qRgb(0, 150, 0), "PNG");
    // The spy is attached after the batch, so it counts only signals from the changes below.
    QSignalSpy changed(pia->getPresence(), &Vyx::Presence::PresenceData::avatarChanged);
    QVariantMap change = record(1, QStringLiteral("Pia"));
    change.insert(ContactsWords::Field::Avatar, png);
    contacts.handleEvent({ContactsWords::Area, ContactsWords::Event::ContactChanged, QStringLiteral("1"), change});
    QCOMPARE(pia->getPresence()->avatar(), address(png, "png"));
    QCOMPARE(changed.count(), 1);
    // Without the field: kept.
    contacts.handleEvent({ContactsWords::Area, ContactsWords::Event::ContactChanged, QStringLiteral("1"),
                          record(1, QStringLiteral("Pia P."))});
    QCOMPARE(pia->getPresence()->avatar(), address(png, "png"));
    // Empty bytes: taken away.
    change.insert(ContactsWords::Field::Avatar, QByteArray());
    contacts.handleEvent({ContactsWords::Area, ContactsWords::Event::ContactChanged, QStringLiteral("1"), change});
    QCOMPARE(pia->getPresence()->avatar(), QString());
    QCOMPARE(changed.count(), 2);
}

// A console application object suffices, as encoding and decoding with QImage need no GUI.
QTEST_GUILESS_MAIN(TestContactPictures)
#include "tst_contact_pictures.moc"
