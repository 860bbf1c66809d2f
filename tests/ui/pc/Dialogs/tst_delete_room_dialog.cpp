// "Delete Room?": the question, its always-ask setting (stored on Delete and
// on Cancel, not on the close button) and the one answer on Delete.
#include "Dialogs/delete_room_dialog.h"

#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::DeleteRoomDialog;

namespace {
// The settings key the dialog writes its always-ask choice to, so a test can tell whether the
// dialog wrote anything at all.
const QString Key = QStringLiteral("settings/confirmations/deleteChatRoom");
// Room identifier handed to the dialog; the accepted signal must return it unchanged, while the
// separate "Lobby" argument is only the name shown in the label.
const QString Room = QStringLiteral("lobby@conference.demo.tavo");

// Finds a named child widget and logs the name when none exists; the null result is still
// returned, so a renamed widget fails the calling test with the missing name in the log.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}
} // namespace

class TestDeleteRoomDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so a row cannot see a value stored by an
    // earlier row.
    void init() { Vyx::Settings(Vyx::Settings::User).remove(Key); }

    void texts()
    {
        QScopedPointer<DeleteRoomDialog> dialog(
            new DeleteRoomDialog(Room, QStringLiteral("Lobby"), Utils::WindowContext()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete Room?"));
        QCOMPARE(child<QLabel>(dialog.data(), "label")->text(),
                 QStringLiteral("Are you sure you want to delete Lobby?"));
        QCOMPARE(child<QCheckBox>(dialog.data(), "alwaysAskCheckBox")->text(),
                 QStringLiteral("Always ask before deleting room"));
        // Checked by default when nothing is stored.
        QVERIFY(child<QCheckBox>(dialog.data(), "alwaysAskCheckBox")->isChecked());
        QCOMPARE(child<QPushButton>(dialog.data(), "yesButton")->text(), QStringLiteral("Delete"));
        QCOMPARE(child<QPushButton>(dialog.data(), "noButton")->text(), QStringLiteral("Cancel"));
    }

    void answers_data()
    {
        QTest::addColumn<bool>("pressDelete");
        QTest::addColumn<bool>("keepAsking");
        QTest::newRow("Delete, keep asking") << true << true;
        QTest::newRow("Delete, stop asking") << true << false;
        QTest::newRow("Cancel, keep asking") << false << true;
        // Stored on Cancel too: the next deletion goes without a question.
        QTest::newRow("Cancel, stop asking") << false << false;
    }

    void answers()
    {
        QFETCH(bool, pressDelete);
        QFETCH(bool, keepAsking);
        // A QPointer, not a scoped pointer, because the dialog is expected to destroy itself after
        // the answer; the pointer turns null then, which the last check waits for.
        QPointer<DeleteRoomDialog> dialog = new DeleteRoomDialog(Room, QStringLiteral("Lobby"), Utils::WindowContext());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* box = child<QCheckBox>(dialog, "alwaysAskCheckBox");
        // Unchecking clicks at x 6, on the indicator near the left edge, not at the widget centre.
        if (!keepAsking)
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        QCOMPARE(box->isChecked(), keepAsking);
        // The setting is written and the window closed before the answer.
        QVariant storedAtAnswer;
        bool visibleAtAnswer = true;
        QSignalSpy accepted(dialog.data(), QOverload<const QString&>::of(&DeleteRoomDialog::accepted));
        // Samples the stored value and the visibility at the moment the signal fires, so the
        // checks after the click prove the setting was written and the window hidden before the
        // answer went out.
        connect(dialog.data(), QOverload<const QString&>::of(&DeleteRoomDialog::accepted), this, [&](const QString&) {
            storedAtAnswer = Vyx::Settings(Vyx::Settings::User).value(Key);
            visibleAtAnswer = dialog->isVisible();
        });
        QTest::mouseClick(child<QPushButton>(dialog, pressDelete ? "yesButton" : "noButton"), Qt::LeftButton);
        // Cancel rows expect no emission, so the three checks on the answer run only for Delete.
        QCOMPARE(accepted.size(), pressDelete ? 1 : 0);
        if (pressDelete) {
            QCOMPARE(accepted.first().at(0).toString(), Room);
            QCOMPARE(storedAtAnswer.toBool(), keepAsking);
            QVERIFY(!visibleAtAnswer);
        }
        QVERIFY(Vyx::Settings(Vyx::Settings::User).contains(Key));
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(Key).toBool(), keepAsking);
        // Polls with event processing until the dialog is gone or the timeout passes.
        QTRY_VERIFY(!dialog);
    }

    void closeButtonStoresNothing()
    {
        QPointer<DeleteRoomDialog> dialog = new DeleteRoomDialog(Room, QStringLiteral("Lobby"), Utils::WindowContext());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* box = child<QCheckBox>(dialog, "alwaysAskCheckBox");
        // The box is unchecked first, so what the close must discard is a changed choice.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        QSignalSpy accepted(dialog.data(), QOverload<const QString&>::of(&DeleteRoomDialog::accepted));
        dialog->close();
        QTRY_VERIFY(!dialog);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!Vyx::Settings(Vyx::Settings::User).contains(Key));
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << "<b>Lobby</b><img src=x>"
                                << "<b>Lobby</b><img src=x>";
        QTest::newRow("right-to-left") << QString::fromUtf8("\u202Eybbol") << QString::fromUtf8("\u202Eybbol");
        // A line break becomes a space; the 10000-character name is cut to its first 200
        // characters with no ellipsis.
        QTest::newRow("line break") << "Lob\nby"
                                    << "Lob by";
        QTest::newRow("10000 characters") << QString(10000, QLatin1Char('n')) << QString(200, QLatin1Char('n'));
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QScopedPointer<DeleteRoomDialog> dialog(new DeleteRoomDialog(Room, name, Utils::WindowContext()));
        auto* label = child<QLabel>(dialog.data(), "label");
        // Plain-text format is what keeps the markup row from being rendered as bold text and an
        // image.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("Are you sure you want to delete %1?").arg(shown));
    }
};

QTEST_MAIN(TestDeleteRoomDialog)
#include "tst_delete_room_dialog.moc"
