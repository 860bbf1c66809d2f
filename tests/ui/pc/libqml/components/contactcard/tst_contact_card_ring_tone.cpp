// The ring tone of the contact a card shows: the rows of the ringer model
// with their texts, a choice kept per listed contact (and none for other
// contacts), rows outside the model ignored, and a file of the user's
// taken through the file chooser or refused with a message.

#include "Models/ringer_model.h"
#include "Utils/Sounds/ring_choice.h"
#include "libqml/components/contactcard/contact_card_ring_tone.h"

#include "ui_driver.h"
#include "wave_writer.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::ContactCardRingTone;

class TestContactCardRingTone : public QObject
{
    Q_OBJECT

private:
    // Holds both the user settings and the ringer list file. It is removed with the test object.
    QTemporaryDir m_Folder;
    QString m_List;

    static QMessageBox* shownRefusal()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                if (box->isVisible() && box->objectName() == QLatin1String("refusedSoundFile"))
                    return box;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        // Settings are redirected into the temporary folder, so kept ring tones never touch the
        // user's real settings.
        Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
        m_List = m_Folder.filePath(QStringLiteral("ring_signals.xml"));
        QFile list(m_List);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list file holds three ringer elements and one other element. rowText shows row 1 as
        // the default, rows 2 to 4 as the three ringers in file order, the other element skipped,
        // and a ringer without a description shown by its file path. Row 0 is Select other.
        list.write("<ringers>"
                   "<ringer file=\":/sounds/ring_classic.wav\" description=\"Classic\" default=\"true\"/>"
                   "<other file=\"skipped\"/>"
                   "<ringer file=\":/sounds/ring_chime.wav\" description=\"Chime\"/>"
                   "<ringer file=\":/sounds/unnamed.wav\"/>"
                   "</ringers>");
    }

    // Cleared before each test so a ring tone kept in one row does not carry into the next.
    void init() { Vyx::Settings(Vyx::Settings::User).clear(); }

    // Each row chosen: what the card shows and what is kept.
    void chooseARow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("chosenRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // The default row keeps nothing for the contact, so the kept file is empty.
        QTest::newRow("default") << 1 << 1 << "Use default ring signal"
                                 << "";
        QTest::newRow("Classic") << 2 << 2 << "Classic"
                                 << ":/sounds/ring_classic.wav";
        QTest::newRow("Chime") << 3 << 3 << "Chime"
                               << ":/sounds/ring_chime.wav";
        QTest::newRow("no description") << 4 << 4 << ":/sounds/unnamed.wav"
                                        << ":/sounds/unnamed.wav";
        // Outside the model: the earlier choice (Chime) stays.
        QTest::newRow("below") << -1 << 3 << "Chime"
                               << ":/sounds/ring_chime.wav";
        // Row 5 equals rowCount, one past the last row (4), so it counts as outside.
        QTest::newRow("beyond") << 5 << 3 << "Chime"
                                << ":/sounds/ring_chime.wav";
        QTest::newRow("far beyond") << 1000000 << 3 << "Chime"
                                    << ":/sounds/ring_chime.wav";
    }

    void chooseARow()
    {
        QFETCH(int, row);
        QFETCH(int, chosenRow);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QWidget window;
        Models::RingerModel ringers(m_List, nullptr);
        QAbstractItemModelTester tester(&ringers, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Vyx::Contacts::IContact bob(12, nullptr);
        ContactCardRingTone tone(
            &ringers, [&bob] { return &bob; }, &window, nullptr);
        QVERIFY(tone.available());
        // Chime is kept beforehand, so choosing a row outside the model can be seen to leave it in
        // place.
        Utils::Sounds::RingChoice::setContactRinger(12, QStringLiteral(":/sounds/ring_chime.wav"));
        QSignalSpy changed(&tone, &ContactCardRingTone::changed);
        tone.choose(row);
        // changed fires only for rows 1 to rowCount - 1. With rowCount 5, rows 1 to 4 emit once,
        // while -1, 5 and 1000000 emit nothing.
        QCOMPARE(changed.size(), row >= 1 && row < ringers.rowCount() ? 1 : 0);
        QCOMPARE(tone.chosenRow(), chosenRow);
        QCOMPARE(tone.choiceText(), text);
        QCOMPARE(Utils::Sounds::RingChoice::contactRinger(12), kept);
        // What the card reports as chosen matches what RingChoice keeps for id 12.
        QCOMPARE(tone.chosenFile(), kept);
    }

    void rowTexts()
    {
        Models::RingerModel ringers(m_List, nullptr);
        QWidget window;
        ContactCardRingTone tone(
            &ringers, [] { return nullptr; }, &window, nullptr);
        QStringList texts;
        // Runs from -1 to rowCount inclusive to take one row outside each end. Both outside rows
        // give an empty text.
        for (int row = -1; row <= ringers.rowCount(); ++row)
            texts << tone.rowText(row);
        QCOMPARE(texts, (QStringList{"", "Select other...", "Use default ring signal", "Classic", "Chime",
                                     ":/sounds/unnamed.wav", ""}));
    }

    // Only a contact on the list has a ring tone: nothing is kept for the
    // others, whatever is chosen.
    void onlyListedContacts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<bool>("none");
        QTest::newRow("listed") << 5 << false << false;
        QTest::newRow("temporary") << 5 << true << false;
        // A new contact (id -1) and the own contact (id 0) both fail the id > 0 test, so neither
        // is listed.
        QTest::newRow("new contact") << -1 << true << false;
        QTest::newRow("own contact") << 0 << false << false;
        QTest::newRow("no contact") << 5 << false << true;
    }

    void onlyListedContacts()
    {
        QFETCH(int, id);
        QFETCH(bool, temporary);
        QFETCH(bool, none);
        Models::RingerModel ringers(m_List, nullptr);
        QWidget window;
        Vyx::Contacts::IContact contact(id, nullptr);
        contact.setTemporary(temporary);
        ContactCardRingTone tone(
            &ringers, [&contact, none]() -> Vyx::Contacts::IContact* { return none ? nullptr : &contact; }, &window,
            nullptr);
        // A contact is listed when its id is above zero, it is not temporary and the getter
        // returns it. For example, id 5 non-temporary is listed; id 0 is not.
        const bool listed = id > 0 && !temporary && !none;
        QCOMPARE(tone.available(), listed);
        // Row 3 is Chime.
        tone.choose(3);
        QCOMPARE(tone.chosenFile(), listed ? QStringLiteral(":/sounds/ring_chime.wav") : QString());
        QCOMPARE(Utils::Sounds::RingChoice::contactRinger(id),
                 listed ? QStringLiteral(":/sounds/ring_chime.wav") : QString());
        // Select other... opens nothing for them either.
        tone.choose(ContactCardRingTone::SelectOtherRow);
        // Select other opens a chooser only for a listed contact.
        QCOMPARE(tone.fileChooser() != nullptr, listed);
    }

    // "Select other...": a WAVE file typed into the chooser is kept for the
    // contact shown when it opened; anything else is refused with a message.
    void selectOther_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("wave") << "wave" << true;
        QTest::newRow("text") << "text" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("shell characters in the name") << "shell" << false;
        QTest::newRow("markup in the name") << "markup" << false;
    }

    void selectOther()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        QString path;
        if (kind == QLatin1String("wave")) {
            // Writes a PCM wave file with 3200 zero data bytes and returns its path.
            path = TestSupport::writePcmWave(m_Folder.filePath(QStringLiteral("mine.wav")), QByteArray(3200, '\0'));
        } else {
            // Every other kind is named with a .wav ending. The markup and shell names carry those
            // characters, and every file except the empty one holds text rather than sound.
            path = m_Folder.filePath(kind == QLatin1String("markup")  ? QStringLiteral("<script>ring&amp;.wav")
                                     : kind == QLatin1String("shell") ? QStringLiteral("ring $(id) `x` ;|.wav")
                                                                      : QStringLiteral("%1.wav").arg(kind));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind != QLatin1String("empty"))
                file.write("<script>not a sound</script>");
        }
        QWidget window;
        window.show();
        Models::RingerModel ringers(m_List, nullptr);
        // bob owns the contact, while shown is captured by reference. Reassigning shown changes
        // which contact the card reports.
        auto* shown = new Vyx::Contacts::IContact(21, nullptr);
        std::unique_ptr<Vyx::Contacts::IContact> bob(shown);
        Vyx::Contacts::IContact carol(22, nullptr);
        ContactCardRingTone tone(
            &ringers, [&shown] { return shown; }, &window, nullptr);
        QSignalSpy changed(&tone, &ContactCardRingTone::changed);
        tone.choose(ContactCardRingTone::SelectOtherRow);
        QPointer<QFileDialog> chooser = qobject_cast<QFileDialog*>(tone.fileChooser());
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->isVisible());
        // A second ask while it is open opens no second chooser.
        tone.choose(ContactCardRingTone::SelectOtherRow);
        // Only one chooser is a child of the window after the second ask.
        QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);
        // The card meanwhile shows another contact: the answer is still bob's.
        shown = &carol;
        STEP_DONE(TestSupport::typeFileName(chooser, path));
        if (taken) {
            // The file is kept for id 21, the contact shown when the chooser opened, although the
            // card now shows id 22.
            QTRY_COMPARE(Utils::Sounds::RingChoice::contactRinger(21), path);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(Utils::Sounds::RingChoice::contactRinger(22), QString());
            // Back on bob, a file from outside the model gives chosenRow -1 and the path as the
            // choice text.
            shown = bob.get();
            QCOMPARE(tone.chosenRow(), -1);
            QCOMPARE(tone.choiceText(), path);
        } else {
            QMessageBox* box = nullptr;
            QTRY_VERIFY(box = shownRefusal());
            // The message starts with the path and is plain text, so a markup name is shown
            // literally.
            QVERIFY2(box->text().startsWith(path + QStringLiteral(" cannot be used as a ring signal.")),
                     qPrintable(box->text()));
            QCOMPARE(box->textFormat(), Qt::PlainText);
            // Guards the box so its deletion after OK can be awaited.
            QPointer<QMessageBox> guard(box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(guard.isNull());
            QCOMPARE(Utils::Sounds::RingChoice::contactRinger(21), QString());
            QCOMPARE(changed.size(), 0);
        }
        // Whether accepted or refused, the chooser ends hidden or deleted and the tone no longer
        // reports one.
        QTRY_VERIFY(chooser.isNull() || !chooser->isVisible());
        QTRY_VERIFY(!tone.fileChooser());
    }

    // A cancelled chooser keeps the choice and lets Select other... open
    // one again.
    void cancelledChooser()
    {
        QWidget window;
        window.show();
        Models::RingerModel ringers(m_List, nullptr);
        Vyx::Contacts::IContact bob(31, nullptr);
        ContactCardRingTone tone(
            &ringers, [&bob] { return &bob; }, &window, nullptr);
        // Chime is chosen first so the cancelled chooser can be seen to keep it.
        tone.choose(3);
        tone.choose(ContactCardRingTone::SelectOtherRow);
        QPointer<QFileDialog> chooser = qobject_cast<QFileDialog*>(tone.fileChooser());
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->isVisible());
        // Escape cancels the chooser.
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTRY_VERIFY(!tone.fileChooser());
        QCOMPARE(tone.chosenFile(), QStringLiteral(":/sounds/ring_chime.wav"));
        tone.choose(ContactCardRingTone::SelectOtherRow);
        // After a cancel, Select other opens a new chooser.
        QTRY_VERIFY(tone.fileChooser() && tone.fileChooser()->isVisible());
    }
};

QTEST_MAIN(TestContactCardRingTone)
#include "tst_contact_card_ring_tone.moc"
