// The small dialogs the main and communications windows open: pressed
// through their buttons and typed into as a person does.

#include "Dialogs/file_dialog.h"
#include "Dialogs/team_telephony_close_dialog.h"
#include "Widgets/group_name_input.h"

#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks up a descendant by object name with findChild, which searches the whole tree. A missing
// name logs a warning naming it and returns null, so the log shows which lookup came up empty when
// a later check trips.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

} // namespace

// QtTest runs each private slot as a test. A slot with a matching _data slot runs once per newRow,
// and QFETCH reads that row's columns.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void groupName_data();
    void groupName();
    void groupNameAcceptAllowed();
    void groupNameCancel();
    void groupNameModes_data();
    void groupNameModes();
    void teamTelephonyClose_data();
    void teamTelephonyClose();
    void fileDialogModes_data();
    void fileDialogModes();
    void fileDialogReportsTheChoiceQueued();
    void fileDialogSaveNameStaysInTheFolder_data();
    void fileDialogSaveNameStaysInTheFolder();
    void fileDialogCancelReportsNothing();
    void fileDialogClosesWithItsOwner();
    void fileDialogAsksBeforeOverwriting_data();
    void fileDialogAsksBeforeOverwriting();
};

// Each row gives the text typed, whether OK should then be enabled, and the name reported by
// accepted. "  Team  " is expected to come back trimmed as "Team". The 5000-character row expects
// 256 characters, matching the maxLength checked in groupNameModes. Markup is reported unchanged
// as text.
void TestSmallDialogs::groupName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<QString>("accepted");
    QTest::newRow("plain") << QStringLiteral("Team") << true << QStringLiteral("Team");
    QTest::newRow("trimmed") << QStringLiteral("  Team  ") << true << QStringLiteral("Team");
    QTest::newRow("blank") << QStringLiteral("   ") << false << QString();
    QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>") << true << QStringLiteral("<b>x</b>");
    QTest::newRow("huge is cut") << QString(5000, QLatin1Char('g')) << true << QString(256, QLatin1Char('g'));
}

void TestSmallDialogs::groupName()
{
    QFETCH(QString, typed);
    QFETCH(bool, okEnabled);
    QFETCH(QString, accepted);
    // Held in a QPointer because accepting is expected to delete the widget. The pointer then
    // turns null, which the final QTRY_VERIFY waits for.
    QPointer<Widgets::GroupNameInput> input = new Widgets::GroupNameInput(QString(), false, Utils::WindowContext());
    input->show();
    QSignalSpy spy(input.data(), &Widgets::InputWidget::accepted);
    QPushButton* ok = child<QPushButton>(input, "okButton");
    QVERIFY(ok);
    // The start name is empty, so OK is expected to begin disabled before anything is typed.
    QVERIFY(!ok->isEnabled());
    QLineEdit* edit = child<QLineEdit>(input, "inputEdit");
    edit->setFocus();
    // keyClicks sends one key event per character, so the edit's own length limit applies while
    // typing. In the huge row only 256 of the 5000 'g' characters reach the field.
    QTest::keyClicks(edit, typed);
    QCOMPARE(ok->isEnabled(), okEnabled);
    QTest::mouseClick(ok, Qt::LeftButton);
    // In the blank row nothing may be accepted, so the widget stays open and the test deletes it
    // itself before returning.
    if (!okEnabled) {
        QCOMPARE(spy.count(), 0);
        // Return does not get around the disabled button either.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(spy.count(), 0);
        delete input;
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), accepted);
    // QTRY_VERIFY keeps spinning the event loop while polling, so a deferred deletion of the
    // widget gets processed and the QPointer clears.
    QTRY_VERIFY(input.isNull());
}

// setAcceptAllowed is expected to override the button state even when the text is valid. Return in
// the edit must then be ignored until acceptance is allowed again.
void TestSmallDialogs::groupNameAcceptAllowed()
{
    auto* input = new Widgets::GroupNameInput(QStringLiteral("Friends"), false, Utils::WindowContext());
    input->show();
    QCOMPARE(child<QLineEdit>(input, "inputEdit")->text(), QStringLiteral("Friends"));
    QPushButton* ok = child<QPushButton>(input, "okButton");
    QVERIFY(ok->isEnabled());
    input->setAcceptAllowed(false);
    QVERIFY(!ok->isEnabled());
    QSignalSpy spy(input, &Widgets::InputWidget::accepted);
    QTest::keyClick(child<QLineEdit>(input, "inputEdit"), Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
    input->setAcceptAllowed(true);
    QTest::keyClick(child<QLineEdit>(input, "inputEdit"), Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Friends"));
}

// Cancel must close and delete the widget without ever emitting accepted.
void TestSmallDialogs::groupNameCancel()
{
    QPointer<Widgets::GroupNameInput> input
        = new Widgets::GroupNameInput(QStringLiteral("Friends"), false, Utils::WindowContext());
    input->show();
    QSignalSpy spy(input.data(), &Widgets::InputWidget::accepted);
    QTest::mouseClick(child<QPushButton>(input, "cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(input.isNull());
    QCOMPARE(spy.count(), 0);
}

// The "new group" row passes a null QString and expects add mode. The last row passes an empty but
// non-null "" and expects edit mode, so the mode follows nullness, not emptiness.
void TestSmallDialogs::groupNameModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("new group") << QString() << "Add Group"
                               << "Enter a group name";
    QTest::newRow("rename") << "Friends"
                            << "Edit Group"
                            << "Edit group name";
    QTest::newRow("rename a group with markup") << "<i>Friends</i>"
                                                << "Edit Group"
                                                << "Edit group name";
    QTest::newRow("rename a group with an empty name") << ""
                                                       << "Edit Group"
                                                       << "Edit group name";
}

void TestSmallDialogs::groupNameModes()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, prompt);
    // The scoped pointer owns the widget. Delete-on-close is switched off so that only the scoped
    // pointer deletes it.
    QScopedPointer<Widgets::GroupNameInput> input(new Widgets::GroupNameInput(name, false, Utils::WindowContext()));
    input->setAttribute(Qt::WA_DeleteOnClose, false);
    input->show();
    QCOMPARE(input->windowTitle(), title);
    QLabel* label = child<QLabel>(input.data(), "inputPrompt");
    QCOMPARE(label->text(), prompt);
    // The prompt must be laid out as plain text, so markup in a label is never rendered.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QLineEdit* edit = child<QLineEdit>(input.data(), "inputEdit");
    QCOMPARE(edit->text(), name);
    // The current name is selected whole: typing replaces it.
    QCOMPARE(edit->selectedText(), name);
    // Same 256 limit that cuts the huge row in groupName_data.
    QCOMPARE(edit->maxLength(), 256);
    // A language change sets the texts of the same mode again.
    input->setWindowTitle(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(input.data(), &change);
    QCOMPARE(input->windowTitle(), title);
    QCOMPARE(label->text(), prompt);
}

// Rows say which button is pressed and whether "always ask" stays checked. The "no" row also
// unticks the box, yet expects nothing stored.
void TestSmallDialogs::teamTelephonyClose_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("keepAsking");
    QTest::newRow("yes, stop asking") << true << false;
    QTest::newRow("yes, keep asking") << true << true;
    QTest::newRow("no") << false << false;
}

void TestSmallDialogs::teamTelephonyClose()
{
    QFETCH(bool, yes);
    QFETCH(bool, keepAsking);
    const QString key = QStringLiteral("settings/closeTeamTelephonyWindow");
    // The key is cleared before each row, so an invalid value after No shows that No writes
    // nothing.
    Vyx::Settings(Vyx::Settings::User).remove(key);
    QPointer<Dialogs::TeamTelephonyCloseDialog> dialog
        = new Dialogs::TeamTelephonyCloseDialog(false, Utils::WindowContext());
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Warning"));
    QVERIFY(child<QLabel>(dialog, "warningText")
                ->text()
                .startsWith(QStringLiteral(
                    "By closing this window, you will no longer be able to receive team call status updates.")));
    QCheckBox* box = child<QCheckBox>(dialog, "alwaysAsk");
    QCOMPARE(box->text(), QStringLiteral("Always ask before closing the TeamTelephony window"));
    QVERIFY(box->isChecked());
    if (!keepAsking)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QCOMPARE(box->isChecked(), keepAsking);
    QSignalSpy accepted(dialog.data(), &Dialogs::TeamTelephonyCloseDialog::accepted);
    QTest::mouseClick(child<QPushButton>(dialog, yes ? "yesButton" : "noButton"), Qt::LeftButton);
    QCOMPARE(accepted.count(), yes ? 1 : 0);
    QTRY_VERIFY(dialog.isNull());
    // After Yes the stored value equals the box state (true keeps asking). After No the key stays
    // absent, so the QVariant is invalid.
    const QVariant stored = Vyx::Settings(Vyx::Settings::User).value(key);
    if (yes)
        QCOMPARE(stored.toBool(), keepAsking);
    else
        QVERIFY(!stored.isValid());
}

// Modes are plain ints: 0 open, 1 image, 2 open CSV, 3 save, 4 save CSV. The rows with 7 and -1
// expect anything else to fall back to opening.
void TestSmallDialogs::fileDialogModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<QString>("filter");
    QTest::newRow("open") << 0 << int(QFileDialog::AcceptOpen) << QString();
    QTest::newRow("image") << 1 << int(QFileDialog::AcceptOpen) << QStringLiteral("*.png *.jpg *.gif");
    QTest::newRow("open csv") << 2 << int(QFileDialog::AcceptOpen) << QStringLiteral("*.csv");
    QTest::newRow("save") << 3 << int(QFileDialog::AcceptSave) << QString();
    QTest::newRow("save csv") << 4 << int(QFileDialog::AcceptSave) << QStringLiteral("*.csv");
    QTest::newRow("unknown mode opens") << 7 << int(QFileDialog::AcceptOpen) << QString();
    QTest::newRow("negative mode opens") << -1 << int(QFileDialog::AcceptOpen) << QString();
}

void TestSmallDialogs::fileDialogModes()
{
    QFETCH(int, mode);
    QFETCH(int, acceptMode);
    QFETCH(QString, filter);
    QTemporaryDir dir;
    QWidget parent;
    // The offered name carries parent-folder parts. In save modes only "report.txt" is expected to
    // survive, placed in the start folder. In save CSV its suffix is swapped, giving
    // dir/report.csv.
    auto* dialog = new Dialogs::FileDialog(&parent, mode, QStringLiteral("../../elsewhere/report.txt"));
    // The start folder is set before start(). start() is what creates and shows the chooser that
    // chooser() then returns.
    dialog->setInitialDir(dir.path());
    dialog->start();
    QFileDialog* chooser = dialog->chooser();
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(int(chooser->acceptMode()), acceptMode);
    // canonicalPath resolves symlinks, so two spellings of the same temporary folder compare
    // equal.
    QCOMPARE(QDir(chooser->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // QString::contains of an empty filter is always true, so rows without a filter pass this
    // check whatever filters are offered.
    QCOMPARE(chooser->nameFilters().join(QLatin1Char(' ')).contains(filter), true);
    if (mode == 3)
        QCOMPARE(chooser->selectedFiles().value(0), QDir(dir.path()).filePath(QStringLiteral("report.txt")));
    // Saving a CSV file: the name takes the filter's suffix.
    if (mode == 4)
        QCOMPARE(chooser->selectedFiles().value(0), QDir(dir.path()).filePath(QStringLiteral("report.csv")));
    const bool opening = acceptMode == int(QFileDialog::AcceptOpen);
    // Opening is expected to demand an existing file, saving to take any name. In every mode the
    // overwrite confirmation stays enabled.
    QCOMPARE(chooser->fileMode(), opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QVERIFY(!chooser->testOption(QFileDialog::DontConfirmOverwrite));
    if (mode == 1) {
        // Only the three image kinds are offered.
        QCOMPARE(chooser->nameFilters().size(), 1);
        const QString only = chooser->nameFilters().constFirst();
        QVERIFY(!only.contains(QLatin1String("*.bmp")) && !only.contains(QLatin1String("*.*")));
    }
}

// Rows for cleaning an offered save name. "a\\..\\b.txt" keeps only "b.txt", since backslashes
// also split folders. ".." and a lone zero character become "received file". ".bashrc" loses its
// leading dot. The huge name keeps its ".txt" and is cut to 251 + 4 = 255 characters.
void TestSmallDialogs::fileDialogSaveNameStaysInTheFolder_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("style.csv") << QStringLiteral("style.csv");
    QTest::newRow("parent folder") << QStringLiteral("../x") << QStringLiteral("x");
    QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("received file");
    QTest::newRow("folders") << QStringLiteral("a/b") << QStringLiteral("b");
    QTest::newRow("backslash folders") << QStringLiteral("a\\..\\b.txt") << QStringLiteral("b.txt");
    QTest::newRow("zero character") << QString(QChar(0)) << QStringLiteral("received file");
    QTest::newRow("control characters") << QStringLiteral("re\x01po\nrt.txt") << QStringLiteral("report.txt");
    QTest::newRow("hidden name") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    QTest::newRow("huge") << QString(10000, QLatin1Char('n')) + QStringLiteral(".txt")
                          << QString(251, QLatin1Char('n')) + QStringLiteral(".txt");
    QTest::newRow("none") << QString() << QString();
}

void TestSmallDialogs::fileDialogSaveNameStaysInTheFolder()
{
    QFETCH(QString, offered);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QWidget parent;
    auto* dialog = new Dialogs::FileDialog(&parent, Dialogs::FileDialog::SaveFile, offered);
    dialog->setInitialDir(dir.path());
    dialog->start();
    QFileDialog* chooser = dialog->chooser();
    QVERIFY(chooser);
    // Reads the chooser's file name field by its object name, which holds the proposed name the
    // user would see.
    auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    QCOMPARE(nameEdit->text(), expected);
    // No more than a file system takes in one name (255 bytes).
    QVERIFY(expected.toUtf8().size() <= 255);
    // With an empty expected name nothing is selected, so there is no folder to compare.
    if (!expected.isEmpty())
        QCOMPARE(QFileInfo(chooser->selectedFiles().value(0)).absolutePath(), QDir(dir.path()).absolutePath());
}

void TestSmallDialogs::fileDialogCancelReportsNothing()
{
    QWidget parent;
    auto* dialog = new Dialogs::FileDialog(&parent, Dialogs::FileDialog::OpenFile, QString());
    QSignalSpy selected(dialog, &Dialogs::FileDialog::fileSelected);
    dialog->start();
    // A QPointer because the chooser is expected to be destroyed once cancelled.
    QPointer<QFileDialog> chooser = dialog->chooser();
    QVERIFY(chooser && chooser->isVisible());
    // Escape is the chooser's Cancel.
    QTest::keyClick(chooser, Qt::Key_Escape);
    QTRY_VERIFY(chooser.isNull());
    // processEvents delivers any queued fileSelected still pending, so a late report would be
    // counted before the zero check.
    QCoreApplication::processEvents();
    QCOMPARE(selected.count(), 0);
}

// Deleting the owner must destroy the FileDialog at once (plain QVERIFY). The chooser may go later
// (QTRY_VERIFY), and no choice may be reported.
void TestSmallDialogs::fileDialogClosesWithItsOwner()
{
    QTemporaryDir dir;
    auto* owner = new QWidget;
    owner->show();
    QPointer<Dialogs::FileDialog> dialog = new Dialogs::FileDialog(owner, Dialogs::FileDialog::OpenCsv, QString());
    QSignalSpy selected(dialog.data(), &Dialogs::FileDialog::fileSelected);
    dialog->setInitialDir(dir.path());
    dialog->start();
    QPointer<QFileDialog> chooser = dialog->chooser();
    QVERIFY(chooser && chooser->isVisible());
    delete owner;
    QVERIFY(dialog.isNull());
    QTRY_VERIFY(chooser.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(selected.count(), 0);
}

void TestSmallDialogs::fileDialogAsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
}

void TestSmallDialogs::fileDialogAsksBeforeOverwriting()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    // An existing style.csv in the start folder, so saving under that name must raise the
    // overwrite question.
    QFile existing(dir.filePath(QStringLiteral("style.csv")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QWidget parent;
    auto* dialog = new Dialogs::FileDialog(&parent, Dialogs::FileDialog::SaveCsv, QStringLiteral("style.csv"));
    dialog->setInitialDir(dir.path());
    QSignalSpy selected(dialog, &Dialogs::FileDialog::fileSelected);
    dialog->start();
    QPointer<QFileDialog> chooser = dialog->chooser();
    QVERIFY(chooser);
    QVERIFY(chooser->nameFilters().join(QLatin1Char(' ')).contains(QLatin1String("*.csv")));
    auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QCOMPARE(nameEdit->text(), QStringLiteral("style.csv"));
    // The question is modal: answer it from the event loop it runs.
    QString question;
    // The question box is modal and blocks inside keyClick in its own event loop. A 10 ms timer
    // started beforehand polls for it, stops itself once the box appears, records its text and
    // clicks Yes or No.
    QTimer answer;
    answer.setInterval(10);
    // The parent is the connection's context, so the lambda is dropped when the parent goes.
    connect(&answer, &QTimer::timeout, &parent, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        question = box->text();
        QAbstractButton* button = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
        // A failing QVERIFY here returns only from the lambda, while still recording the failure
        // on the test.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    answer.start();
    QTest::keyClick(nameEdit, Qt::Key_Return);
    // Waits until the timer has seen the box, then checks that the question names the file.
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY(question.contains(QLatin1String("style.csv")));
    if (replace) {
        // Yes lets the chooser accept. The choice arrives queued, so wait() spins the loop for up
        // to 5000 ms.
        QVERIFY(selected.wait(5000));
        QCOMPARE(QFileInfo(selected.at(0).at(0).toString()).fileName(), QStringLiteral("style.csv"));
    } else {
        // No leaves the chooser open with nothing reported.
        QVERIFY(chooser && chooser->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(selected.count(), 0);
    }
}

// Invoking accept directly shows the report is queued: the spy is still empty right after the call
// and fills only once wait() runs the event loop.
void TestSmallDialogs::fileDialogReportsTheChoiceQueued()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget parent;
    // Mode 0 is plain open, so the existing file must be picked with no filter in the way.
    auto* dialog = new Dialogs::FileDialog(&parent, 0, QString());
    dialog->setInitialDir(dir.path());
    QSignalSpy selected(dialog, &Dialogs::FileDialog::fileSelected);
    dialog->start();
    QFileDialog* chooser = dialog->chooser();
    chooser->selectFile(file.fileName());
    // What the chooser's Open button runs.
    QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
    QCOMPARE(selected.count(), 0);
    QVERIFY(selected.wait(5000));
    // Compares canonical paths so a symlinked temporary folder does not make the same file look
    // different.
    QCOMPARE(QFileInfo(selected.at(0).at(0).toString()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include compiles
// the Q_OBJECT class declared in this file.
QTEST_MAIN(TestSmallDialogs)
#include "tst_small_dialogs.moc"
