// The call audio's volume helper over a real audio handler, and the
// profile-picture choice, with their settings in a private folder.

#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"

#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Settings.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Providers::MediaVolumeHelper;
using Providers::ProfilePictureHelper;
using Vyx::MediaEngine::IMediaHandlerAudio;

// Each test function, and each data row, starts with empty User and Application settings; both are
// kept inside m_Folder rather than in the normal settings location.
class TestVolumeAndPictureHelpers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_Folder;

    // Reads one key through a Settings object made just for this call; type takes
    // Vyx::Settings::User or Vyx::Settings::Application.
    static QVariant stored(int type, const char* key) { return Vyx::Settings(type).value(QLatin1String(key)); }
    // Writes through a local Settings object that ends with the call, so the helpers under test
    // read the value through their own Settings objects.
    static void store(int type, const char* key, const QVariant& value)
    {
        Vyx::Settings settings(type);
        settings.setValue(QLatin1String(key), value);
    }

private slots:
    // Runs once before all tests, so every later Settings object of either scope reads and writes
    // under the temporary folder.
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.filePath("user"));
        Vyx::Settings::setPath(Vyx::Settings::Application, m_Folder.filePath("application"));
    }

    // Clearing both scopes before each row lets a row with nothing stored really find the key
    // absent.
    void init()
    {
        Vyx::Settings(Vyx::Settings::User).clear();
        Vyx::Settings(Vyx::Settings::Application).clear();
    }

    // Stored values are clamped into 0..100 (1000 gives 100, -5 gives 0), and values that are not
    // numbers behave as if nothing were stored. In that case the handler keeps its own level, 80.
    void storedLevelIsGivenToTheHandler_data()
    {
        QTest::addColumn<QVariant>("storedLevel");
        QTest::addColumn<int>("volume");
        QTest::newRow("nothing stored: the handler's own level") << QVariant() << 80;
        QTest::newRow("stored level") << QVariant(35) << 35;
        QTest::newRow("stored silence") << QVariant(0) << 0;
        QTest::newRow("too loud") << QVariant(1000) << 100;
        QTest::newRow("negative") << QVariant(-5) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("<b>loud</b>")) << 80;
        QTest::newRow("control characters") << QVariant(QStringLiteral("\x01\x1b[2J")) << 80;
    }

    // Only valid rows write the key, so the "nothing stored" row leaves it absent. The helper
    // applies the stored level to the handler when it is built and leaves its level in the
    // settings when it goes.
    void storedLevelIsGivenToTheHandler()
    {
        QFETCH(QVariant, storedLevel);
        QFETCH(int, volume);
        if (storedLevel.isValid())
            store(Vyx::Settings::Application, "mediaVolume/volumelevel", storedLevel);
        IMediaHandlerAudio handler;
        QCOMPARE(handler.systemVolume(), IMediaHandlerAudio::DefaultVolume);
        {
            // The braces end the helper before the last check, so that check sees what the helper
            // left behind: 100 for a stored 1000, and 80 for the text rows.
            MediaVolumeHelper helper(&handler, nullptr);
            QCOMPARE(handler.systemVolume(), volume);
            QCOMPARE(helper.systemVolume(), volume);
        }
        QCOMPARE(stored(Vyx::Settings::Application, "mediaVolume/volumelevel").toInt(), volume);
    }

    // A change must reach the helper's signals whether it is made through the helper or on the
    // handler directly.
    void changesOfTheHandlerReachTheSlider()
    {
        IMediaHandlerAudio handler;
        MediaVolumeHelper helper(&handler, nullptr);
        QSignalSpy volume(&helper, &MediaVolumeHelper::systemVolumeChanged);
        QSignalSpy mute(&helper, &MediaVolumeHelper::systemMuteChanged);

        // Through the helper (the slider) and from the engine itself.
        helper.setSystemVolume(42);
        // Exactly one emission for one change, carrying the new level.
        QCOMPARE(volume.count(), 1);
        QCOMPARE(volume.at(0).at(0).toInt(), 42);
        // Muting the handler itself, not the helper, must still emit through the helper and update
        // its systemMute property.
        handler.setSystemMute(true);
        QCOMPARE(mute.count(), 1);
        QCOMPARE(mute.at(0).at(0).toBool(), true);
        QCOMPARE(helper.property("systemMute").toBool(), true);
        // Unmuting through the helper is the second mute change; the volume set earlier is
        // untouched.
        helper.setSystemMute(false);
        QCOMPARE(mute.count(), 2);
        QCOMPARE(helper.property("systemVolume").toInt(), 42);
    }

    // The level survives the handler: a helper that outlives it stores
    // nothing, and the next session starts where the user left it.
    void handlerGoneFirstKeepsTheStoredLevel()
    {
        // With 65 stored, the handler is given that level as soon as the helper is built.
        store(Vyx::Settings::Application, "mediaVolume/volumelevel", 65);
        auto handler = std::make_unique<IMediaHandlerAudio>();
        auto helper = std::make_unique<MediaVolumeHelper>(handler.get(), nullptr);
        QCOMPARE(handler->systemVolume(), 65);
        // With its handler gone, the helper reports 0 and not muted, but it must not write that 0
        // when it is destroyed.
        handler.reset();
        QCOMPARE(helper->systemVolume(), 0);
        QCOMPARE(helper->systemMute(), false);
        helper.reset();
        QCOMPARE(stored(Vyx::Settings::Application, "mediaVolume/volumelevel").toInt(), 65);

        // The next session starts at the user's level, not silent.
        IMediaHandlerAudio next;
        // A new handler and helper start from the 65 that survived.
        MediaVolumeHelper nextHelper(&next, nullptr);
        QCOMPARE(next.systemVolume(), 65);
    }

    // With a null handler, the setters change nothing, the getters give 0 and false, and no volume
    // signal is sent.
    void withoutHandlerNothingHappens()
    {
        MediaVolumeHelper helper(nullptr, nullptr);
        QSignalSpy volume(&helper, &MediaVolumeHelper::systemVolumeChanged);
        helper.setSystemVolume(30);
        helper.setSystemMute(true);
        QCOMPARE(helper.systemVolume(), 0);
        QCOMPARE(helper.systemMute(), false);
        QCOMPARE(volume.count(), 0);
    }

    // A missing key counts as shown (1), and a bool maps to 1 or 0. The text "false" converts to
    // false, so it hides the pictures.
    void pictureChoiceIsReadAndWritten_data()
    {
        QTest::addColumn<QVariant>("storedChoice");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing stored") << QVariant() << 1;
        QTest::newRow("hidden") << QVariant(false) << 0;
        QTest::newRow("shown") << QVariant(true) << 1;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << 0;
    }

    // Building the helper alone writes the choice back as a bool matching what it shows; the
    // "nothing stored" row then reads back true.
    void pictureChoiceIsReadAndWritten()
    {
        QFETCH(QVariant, storedChoice);
        QFETCH(int, shown);
        if (storedChoice.isValid())
            store(Vyx::Settings::User, "contactlist/showProfilePhotos", storedChoice);
        ProfilePictureHelper helper(nullptr);
        QCOMPARE(helper.property("showProfilePictures").toInt(), shown);
        QCOMPARE(stored(Vyx::Settings::User, "contactlist/showProfilePhotos").toBool(), shown == 1);
    }

    // The helper starts at shown (nothing stored). Setting true again, the same value, still emits
    // once and overwrites the text stored elsewhere with true; false then emits a second time and
    // reads back as 0.
    void sameChoiceStillWritesAndTells()
    {
        ProfilePictureHelper helper(nullptr);
        QSignalSpy changed(&helper, &ProfilePictureHelper::showProfilePicturesChanged);
        store(Vyx::Settings::User, "contactlist/showProfilePhotos", QStringLiteral("edited elsewhere"));
        helper.setShowProfilePictures(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored(Vyx::Settings::User, "contactlist/showProfilePhotos").toBool(), true);
        helper.setShowProfilePictures(false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(helper.showProfilePictures(), 0);
    }
};

// A GUI-less main is enough: neither helper needs widgets.
QTEST_GUILESS_MAIN(TestVolumeAndPictureHelpers)
#include "tst_volume_and_picture_helpers.moc"
