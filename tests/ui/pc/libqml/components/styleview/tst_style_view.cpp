// The style view, pressed and typed into as a developer does: its buttons
// change the theme, its rows take values by keys, colour files go through
// the file dialog.

#include "Dialogs/file_dialog.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/styleview/style_view.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "ui_driver.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Warning and critical messages seen during the current test; init clears it and cleanup fails the
// test if any came from a qrc:/ QML source.
QStringList g_Warnings;
// The handler installed before keepWarnings; keepWarnings forwards every message to it and
// cleanupTestCase puts it back.
QtMessageHandler g_Previous = nullptr;

// Keeps only warning and critical messages but forwards all of them; it relies on g_Previous
// having been set when initTestCase installed it.
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_Warnings.append(message);
    g_Previous(type, context, message);
}

const QString Ctrl = QStringLiteral("Ctrl");

} // namespace

// Slots run in declaration order; init resets the style to its defaults and the font to Arial
// before each test, so #333333 for darkText and "Arial" are the expected values whenever a test
// leaves them alone.
class TestStyleView : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object as parent; every window reads and writes this one style,
    // which is why init resets it.
    QML::Style* m_Style = nullptr;

    // A style view shown with its document, active.
    QPointer<QML::StyleView> open() const
    {
        // The window has no parent; callers delete it, or Escape or close deletes it.
        QPointer<QML::StyleView> window = new QML::StyleView(Utils::WindowContext(nullptr, m_Style));
        window->loadQml();
        window->showAndActivate();
        // Activation gives the view keyboard focus so that the key clicks in the tests reach it.
        TestSupport::activate(window);
        return window;
    }

    // Returns the file's contents decoded as UTF-8, or an empty string if it cannot be opened, so
    // a missing file fails the content checks.
    static QString text(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The chooser the file dialog of the window shows.
    static QFileDialog* chooserOf(QML::StyleView* window)
    {
        // fileDialog() is null while no dialog is open; the null chooser then keeps the QTRY loops
        // polling.
        Dialogs::FileDialog* dialog = window->fileDialog();
        return dialog ? dialog->chooser() : nullptr;
    }

    static void chooseInChooser(QFileDialog* chooser, const QString& path)
    {
        // Finds QFileDialog's own file-name field by object name; QVERIFY fails the test if the
        // chooser has no such child.
        auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        // Selecting all first makes the typed path replace the suggested name instead of adding to
        // it.
        nameEdit->selectAll();
        QTest::keyClicks(nameEdit, path);
        // Return accepts the chooser with the typed path.
        QTest::keyClick(nameEdit, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        g_Previous = qInstallMessageHandler(keepWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_Previous); }
    void init()
    {
        // Earlier tests change colours, font and random seed, so the reset runs before each test.
        m_Style->setDefaults();
        m_Style->setFontFamily(QStringLiteral("Arial"));
        g_Warnings.clear();
    }
    void cleanup()
    {
        // Only warnings whose text contains "qrc:/" fail a test; other warnings are collected but
        // ignored.
        const QStringList qml = g_Warnings.filter(QStringLiteral("qrc:/"));
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
    }

    void windowAndDocument()
    {
        QPointer<QML::StyleView> window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Style view"));
        // Both the minimum size and the shown size must be at least 375 by 400.
        QVERIFY(window->minimumWindowSize().width() >= 375);
        QVERIFY(window->minimumWindowSize().height() >= 400);
        QVERIFY(window->width() >= 375 && window->height() >= 400);
        QVERIFY(!window->fontSelectorVisible());
        QQuickItem* row = TestSupport::findItem(window->view(), QStringLiteral("colourRow_darkText"));
        QVERIFY(row);
        // Every colour of the theme has its row.
        QQuickItem* list = TestSupport::findItem(window->view(), QStringLiteral("colourList"));
        // The list count must equal the number of colour names, one row per colour.
        QCOMPARE(list->property("count").toInt(), m_Style->colorNames().size());
        // Escape closes and deletes it.
        QTest::keyClick(window->view(), Qt::Key_Escape);
        // Deletion is not immediate, so the QPointer is polled until it turns null.
        QTRY_VERIFY(window.isNull());
    }

    // darkText is the expected hex after the press; an empty value means only a change is
    // required, since randomize has no fixed result.
    void buttonsChangeTheTheme_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("darkText");
        QTest::newRow("invert") << QStringLiteral("invertButton") << QStringLiteral("#cccccc");
        QTest::newRow("defaults") << QStringLiteral("defaultsButton") << QStringLiteral("#333333");
        QTest::newRow("randomize") << QStringLiteral("randomizeButton") << QString();
    }

    void buttonsChangeTheTheme()
    {
        QFETCH(QString, button);
        QFETCH(QString, darkText);
        QPointer<QML::StyleView> window = open();
        // For the defaults row darkText is set away from the default first; otherwise "before"
        // would already be #333333 and the reset would show no change.
        if (button == QLatin1String("defaultsButton"))
            m_Style->setColor(QStringLiteral("darkText"), QStringLiteral("#010203"));
        // A fixed seed keeps randomize the same from run to run; the test still asserts only that
        // the value changed.
        m_Style->setRandomSeed(7);
        const QColor before = m_Style->color(QStringLiteral("darkText"));
        QString problem = TestSupport::clickItem(window->view(), button);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QColor after = m_Style->color(QStringLiteral("darkText"));
        if (darkText.isEmpty())
            QVERIFY(after != before);
        else
            QCOMPARE(after.name(), darkText);
        // The row shows the new value.
        QQuickItem* value = TestSupport::findItem(window->view(), QStringLiteral("value_darkText"));
        // The row's text is compared with QColor::name(), the lowercase #rrggbb form, and polled
        // because the QML binding updates later.
        QTRY_COMPARE(value->property("text").toString(), after.name());
        delete window.data();
    }

    // Columns: the text typed into the darkText row, the key pressed after it, the value the style
    // must then hold, and the focus step, +1 for the next row and -1 for the previous one.
    void rowsTakeValuesByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("step");
        QTest::newRow("tab") << QStringLiteral("#123456") << int(Qt::Key_Tab) << QStringLiteral("#123456") << 1;
        // Values are stored in full form: "#abc" becomes #aabbcc and "red" becomes #ff0000.
        QTest::newRow("return") << QStringLiteral("#abc") << int(Qt::Key_Return) << QStringLiteral("#aabbcc") << 1;
        QTest::newRow("down") << QStringLiteral("red") << int(Qt::Key_Down) << QStringLiteral("#ff0000") << 1;
        QTest::newRow("up") << QStringLiteral("#010101") << int(Qt::Key_Up) << QStringLiteral("#010101") << -1;
        QTest::newRow("backtab") << QStringLiteral("#020202") << int(Qt::Key_Backtab) << QStringLiteral("#020202")
                                 << -1;
        // Input that is not a colour leaves darkText at its default #333333, while the key still
        // moves focus.
        QTest::newRow("no colour keeps the value")
            << QStringLiteral("=1+1") << int(Qt::Key_Tab) << QStringLiteral("#333333") << 1;
        QTest::newRow("markup keeps the value")
            << QStringLiteral("<b>x</b>") << int(Qt::Key_Tab) << QStringLiteral("#333333") << 1;
    }

    void rowsTakeValuesByKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, stored);
        QFETCH(int, step);
        QPointer<QML::StyleView> window = open();
        const QStringList names = m_Style->colorNames();
        // The darkText row index is the base for working out which row should get focus next.
        const int row = names.indexOf(QStringLiteral("darkText"));
        QString problem = TestSupport::typeInto(window->view(), QStringLiteral("value_darkText"), typed);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Backtab is sent with Shift held, as a Shift+Tab press produces it.
        QTest::keyClick(window->view(), Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(m_Style->color(QStringLiteral("darkText")).name(), stored);
        // Wraps at both ends: with 20 names, row 0 and step -1 give (0 - 1 + 20) % 20 = 19, the
        // last row; adding the size keeps the left side non-negative, since % of a negative int is
        // negative in C++.
        const QString next = names.at((row + step + names.size()) % names.size());
        QQuickItem* nextInput = TestSupport::findItem(window->view(), QStringLiteral("value_") + next);
        QTRY_VERIFY(nextInput && nextInput->hasActiveFocus());
        delete window.data();
    }

    // Up from the first row must reach the last row, and Down from the last must return to the
    // first.
    void rowsAreCyclic()
    {
        QPointer<QML::StyleView> window = open();
        const QStringList names = m_Style->colorNames();
        QString problem = TestSupport::clickItem(window->view(), QStringLiteral("value_") + names.first());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::keyClick(window->view(), Qt::Key_Up);
        QQuickItem* last = nullptr;
        // The assignment inside the condition looks the item up again on every poll, so an item
        // created late is still found.
        QTRY_VERIFY((last = TestSupport::findItem(window->view(), QStringLiteral("value_") + names.last()))
                    && last->hasActiveFocus());
        QTest::keyClick(window->view(), Qt::Key_Down);
        QQuickItem* first = TestSupport::findItem(window->view(), QStringLiteral("value_") + names.first());
        QTRY_VERIFY(first && first->hasActiveFocus());
        delete window.data();
    }

    void fontRowByItsShortcut()
    {
        QPointer<QML::StyleView> window = open();
        QQuickItem* fontRow = TestSupport::findItem(window->view(), QStringLiteral("fontRow"));
        // The font row starts hidden in every new window.
        QVERIFY(!fontRow->isVisible());
        // Shortcut 65: Ctrl+Shift+Alt+F.
        QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_VERIFY(window->fontSelectorVisible());
        QTRY_VERIFY(fontRow->isVisible());
        QString problem = TestSupport::typeInto(window->view(), QStringLiteral("fontInput"), QStringLiteral("Serif"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Typing alone does not apply the family; only Return commits it.
        QCOMPARE(m_Style->fontFamily().toString(), QStringLiteral("Arial"));
        QTest::keyClick(window->view(), Qt::Key_Return);
        QCOMPARE(m_Style->fontFamily().toString(), QStringLiteral("Serif"));
        // The same key chord toggles the row off again.
        QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_VERIFY(!fontRow->isVisible());
        // A new window starts with the row hidden.
        delete window.data();
        // The shared style keeps the Serif family, but the font row's visibility does not carry
        // over to a new window.
        window = open();
        QVERIFY(!window->fontSelectorVisible());
        delete window.data();
    }

    // The suggested file name depends on whether the font row is visible: "colors.csv" without it,
    // "style.csv" with it.
    void exportThroughTheFileDialog_data()
    {
        QTest::addColumn<bool>("fontRow");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("colours only") << false << QStringLiteral("colors.csv");
        QTest::newRow("with the font") << true << QStringLiteral("style.csv");
    }

    void exportThroughTheFileDialog()
    {
        QFETCH(bool, fontRow);
        QFETCH(QString, suggested);
        QTemporaryDir dir;
        QPointer<QML::StyleView> window = open();
        if (fontRow)
            QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        // Waits for the toggle; when no chord was sent, false matches at once.
        QTRY_COMPARE(window->fontSelectorVisible(), fontRow);
        QString problem = TestSupport::clickItem(window->view(), QStringLiteral("exportButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<QFileDialog> chooser;
        // The chooser appears only after the click is handled, so it is polled; the QPointer turns
        // null if the chooser is destroyed.
        QTRY_VERIFY((chooser = chooserOf(window)) && chooser->isVisible());
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(chooser->nameFilters().join(QLatin1Char(' ')).contains(QLatin1String("*.csv")));
        // The name field is prefilled with the suggested file name.
        QCOMPARE(chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), suggested);
        const QString path = dir.filePath(suggested);
        chooseInChooser(chooser, path);
        QTRY_VERIFY(QFile::exists(path));
        const QString written = text(path);
        // Lines are written as name,value with CRLF endings, and darkText holds its default from
        // init.
        QVERIFY(written.contains(QLatin1String("darkText,#333333\r\n")));
        // The font line is written only when the font row was visible.
        QCOMPARE(written.contains(QLatin1String("defaultFontFamily,Arial")), fontRow);
        // The window drops its file dialog once the save has gone through.
        QTRY_VERIFY(!window->fileDialog());
        delete window.data();
    }

    void importThroughTheFileDialog_data()
    {
        // The bytes are written to disk unchanged; darkText and font are the values the style must
        // hold after the import.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("darkText");
        QTest::addColumn<QString>("font");
        QTest::newRow("a colour") << QByteArray("darkText,#102030\r\n") << QStringLiteral("#102030")
                                  << QStringLiteral("Arial");
        QTest::newRow("the font") << QByteArray("defaultFontFamily,Serif\n") << QStringLiteral("#333333")
                                  << QStringLiteral("Serif");
        // A value that is not a colour, formula-like text, a wrong field count and binary bytes
        // are all ignored, leaving #333333 and Arial.
        QTest::newRow("no colour") << QByteArray("darkText,notacolour\n") << QStringLiteral("#333333")
                                   << QStringLiteral("Arial");
        QTest::newRow("formula") << QByteArray("darkText,=HYPERLINK(\"x\")\n@SUM(1),#000000\n")
                                 << QStringLiteral("#333333") << QStringLiteral("Arial");
        QTest::newRow("wrong field count")
            << QByteArray("darkText,#000000,extra\n") << QStringLiteral("#333333") << QStringLiteral("Arial");
        // 100000 lines with unknown names come before one valid darkText line, which must still be
        // applied.
        QByteArray many;
        for (int i = 0; i < 100000; ++i)
            many += "unknown" + QByteArray::number(i) + ",#000000\n";
        many += "darkText,#445566\n";
        QTest::newRow("100000 lines") << many << QStringLiteral("#445566") << QStringLiteral("Arial");
        // The explicit length keeps the bytes after the embedded zero byte; a plain C-string
        // constructor would stop at the first zero.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe,\x01\n", 6) << QStringLiteral("#333333")
                                << QStringLiteral("Arial");
    }

    void importThroughTheFileDialog()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, darkText);
        QFETCH(QString, font);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        QPointer<QML::StyleView> window = open();
        // qOverload picks the importCsv signal that takes only a path; its count shows the import
        // ran exactly once.
        QSignalSpy imported(window.data(), qOverload<const QString&>(&QML::StyleView::importCsv));
        QString problem = TestSupport::clickItem(window->view(), QStringLiteral("importButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<QFileDialog> chooser;
        QTRY_VERIFY((chooser = chooserOf(window)) && chooser->isVisible());
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(chooser->fileMode(), QFileDialog::ExistingFile);
        chooseInChooser(chooser, path);
        QTRY_COMPARE(imported.count(), 1);
        QCOMPARE(m_Style->color(QStringLiteral("darkText")).name(), darkText);
        QCOMPARE(m_Style->fontFamily().toString(), font);
        // blackText must stay #000000, so the import changes no colour other than the ones named
        // in the file.
        QCOMPARE(m_Style->color(QStringLiteral("blackText")).name(), QStringLiteral("#000000"));
        delete window.data();
    }

    // Escaping the chooser must write no file and emit no exportCsv.
    void cancelChangesNothing()
    {
        QTemporaryDir dir;
        QPointer<QML::StyleView> window = open();
        // qOverload picks the exportCsv overload taking a path and a bool.
        QSignalSpy exported(window.data(), qOverload<const QString&, bool>(&QML::StyleView::exportCsv));
        QString problem = TestSupport::clickItem(window->view(), QStringLiteral("exportButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<QFileDialog> chooser;
        QTRY_VERIFY((chooser = chooserOf(window)) && chooser->isVisible());
        QPointer<Dialogs::FileDialog> dialog = window->fileDialog();
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTRY_VERIFY(chooser.isNull());
        // Handles any queued signal left after the chooser is gone before the spy is checked.
        QCoreApplication::processEvents();
        QCOMPARE(exported.count(), 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // Closing the window must delete it and its file dialog, which the second QPointer
        // confirms.
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestStyleView)
#include "tst_style_view.moc"
