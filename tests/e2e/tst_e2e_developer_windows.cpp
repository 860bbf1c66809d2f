// The developer windows in the running program, reached as a developer
// reaches them: the style view by the style chord of a view (Ctrl+Shift+Alt
// held with A and U), its Invert changing the main window's colours, and an
// export then an import through the file dialog bringing them back.

#include "Dialogs/file_dialog.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/styleview/style_view.h"
#include "libqml/window/qml_view.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

class TestDeveloperWindowsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestDeveloperWindowsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    template <class W>
    static QList<QPointer<W>> windows()
    {
        QList<QPointer<W>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w))
                out << window;
        return out;
    }

    void signOut()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return;
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // The style chord: Ctrl+Shift+Alt held, then A and U (65 + 85 = 150).
    static void pressStyleChord(QWidget* window)
    {
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        QTest::keyPress(window->windowHandle(), Qt::Key_A, held);
        QTest::keyPress(window->windowHandle(), Qt::Key_U, held);
        QTest::keyRelease(window->windowHandle(), Qt::Key_U, held);
        QTest::keyRelease(window->windowHandle(), Qt::Key_A, held);
    }

    static QColor backgroundOf(QML::MainWindow* main)
    {
        return main->view()->rootObject()->property("color").value<QColor>();
    }

    // Clicks the button and answers the chooser it opens with `path`.
    static QString throughChooser(QML::StyleView* view, const QString& button, const QString& path)
    {
        QString problem = TestSupport::clickItem(view->view(), button);
        if (!problem.isEmpty())
            return problem;
        QFileDialog* chooser = nullptr;
        if (!QTest::qWaitFor([view, &chooser] {
                chooser = view->fileDialog() ? view->fileDialog()->chooser() : nullptr;
                return chooser && chooser->isVisible();
            }))
            return QStringLiteral("no chooser for ") + button;
        auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameEdit)
            return QStringLiteral("the chooser has no name field");
        nameEdit->setFocus();
        nameEdit->selectAll();
        QTest::keyClicks(nameEdit, path);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        if (!QTest::qWaitFor([view] { return !view->fileDialog(); }))
            return QStringLiteral("the file dialog stays after ") + button;
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup() { signOut(); }

    void styleChordOpensTheStyleViewThatRecolours()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        QVERIFY(windows<QML::StyleView>().isEmpty());
        const QColor original = backgroundOf(main);

        pressStyleChord(main);
        QTRY_COMPARE(windows<QML::StyleView>().size(), 1);
        QPointer<QML::StyleView> view = windows<QML::StyleView>().first();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Style view"));

        // Pressed again from the main window: the same view, shown again.
        QVERIFY(TestSupport::activate(main));
        pressStyleChord(main);
        QTRY_VERIFY(QApplication::activeWindow() == view.data());
        QCOMPARE(windows<QML::StyleView>().size(), 1);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("colors.csv"));
        QString problem = throughChooser(view, QStringLiteral("exportButton"), file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(QFile::exists(file));

        problem = TestSupport::clickItem(view->view(), QStringLiteral("invertButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(backgroundOf(main) != original);
        QCOMPARE(backgroundOf(main).rgb(), original.rgb() ^ 0xffffffu);

        problem = throughChooser(view, QStringLiteral("importButton"), file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(backgroundOf(main), original);

        // Escape closes it; the chord makes a new one.
        QVERIFY(TestSupport::activate(view));
        QTest::keyClick(view->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(view.isNull());
        QVERIFY(TestSupport::activate(main));
        pressStyleChord(main);
        QTRY_COMPARE(windows<QML::StyleView>().size(), 1);
        delete windows<QML::StyleView>().first().data();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestDeveloperWindowsE2e>(argc, argv);
}

#include "tst_e2e_developer_windows.moc"
