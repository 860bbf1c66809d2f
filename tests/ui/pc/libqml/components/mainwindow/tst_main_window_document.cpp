// The main window's document on its own, in a plain window: the context
// properties set in order and named as steps (a list of the wrong length
// sets none), the web views' network access, and the first frame drawn
// while the window is hidden; the root item's methods called by name.

#include "libqml/components/mainwindow/main_window_document.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using QML::MainWindowDocument;

// Each row builds its own window through window(); m_Folder keeps the QML files the rows write and
// lives as long as the test object.
class TestMainWindowDocument : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Theme = nullptr;
    QTemporaryDir m_Folder;

    // Makes a fresh window over the shared theme; it is deleted when the returned pointer goes out
    // of scope at the end of the row.
    std::unique_ptr<QML::Window> window()
    {
        return std::make_unique<QML::Window>(false, Utils::WindowOwner(Utils::WindowContext(nullptr, m_Theme)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        m_Theme = new QML::Style(this);
    }

    void contextIsSetInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("set");
        // The row counts are derived from the real name list, so with its 19 names they are 19,
        // 18, 20 and 0.
        const int names = MainWindowDocument::contextPropertyNames().size();
        QTest::newRow("one each") << names << true;
        QTest::newRow("one short") << names - 1 << false;
        QTest::newRow("one too many") << names + 1 << false;
        QTest::newRow("none") << 0 << false;
    }

    void contextIsSetInOrder()
    {
        QFETCH(int, count);
        QFETCH(bool, set);
        const auto made = window();
        QStringList steps;
        // Each context step the document reports is collected in order, to be compared with the
        // names.
        MainWindowDocument document(made.get(), [&steps](const QString& step) { steps << step; });
        QList<QObject*> objects;
        QObject owner;
        // Index i gets null when i is a multiple of 3, so 19 objects have nulls at indexes 0, 3,
        // …, 18, which makes 7 nulls.
        for (int i = 0; i < count; ++i) {
            // Null ones are set too.
            objects << (i % 3 ? new QObject(&owner) : nullptr);
        }
        document.setContext(objects);
        const QStringList names = MainWindowDocument::contextPropertyNames();
        // The list is fixed at 19 names; removeDuplicates returns how many it removed, so 0 means
        // all of them are distinct.
        QCOMPARE(names.size(), 19);
        QStringList unique = names;
        QCOMPARE(unique.removeDuplicates(), 0);
        QQmlContext* context = made->view()->rootContext();
        QStringList expected;
        // With a list of the wrong length, set is false and the loop never runs, so no step and no
        // property is expected; otherwise name i must hold object i and be reported as "context "
        // plus that name.
        for (int i = 0; i < names.size() && set; ++i) {
            expected << QStringLiteral("context ") + names.at(i);
            QCOMPARE(context->contextProperty(names.at(i)).value<QObject*>(), objects.at(i));
        }
        QCOMPARE(steps, expected);
        // The web views' network access factory is installed exactly when the properties were set.
        QCOMPARE(bool(made->view()->engine()->networkAccessManagerFactory()), set);
    }

    void methodsOfTheRootAreCalled_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("called");
        QTest::newRow("there") << QByteArray("clearSearchField") << true;
        QTest::newRow("not there") << QByteArray("setSearchFieldFocused") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        // This row passes a whole expression, which invoke takes as one method name that the root
        // does not have.
        QTest::newRow("hostile") << QByteArray("clearSearchField(); quit()") << false;
    }

    void methodsOfTheRootAreCalled()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, called);
        QFile file(m_Folder.filePath(QStringLiteral("Calls.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The root item counts its clearSearchField calls in cleared, so a call made by name can
        // be checked afterwards.
        file.write("import QtQuick 2.15\nItem { property int cleared: 0\n"
                   "  function clearSearchField() { cleared = cleared + 1 } }\n");
        file.close();
        const auto made = window();
        MainWindowDocument document(made.get(), [](const QString&) {});
        // Without a document nothing is called.
        QVERIFY(!document.invoke(method.constData()));
        QVERIFY(made->loadQML(QUrl::fromLocalFile(file.fileName()).toString()));
        QCOMPARE(document.invoke(method.constData()), called);
        // One successful call raises cleared to 1, and a failed one leaves it at 0.
        QCOMPARE(made->view()->rootObject()->property("cleared").toInt(), called ? 1 : 0);
    }

    void firstFrameWhileHidden()
    {
        QFile file(m_Folder.filePath(QStringLiteral("Frame.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nRectangle { width: 10; height: 10; color: \"red\" }\n");
        file.close();
        const auto made = window();
        MainWindowDocument document(made.get(), [](const QString&) {});
        // Without a document there is nothing to draw.
        document.prepareFirstFrame();
        QVERIFY(!made->view()->rootObject());
        QVERIFY(made->loadQML(QUrl::fromLocalFile(file.fileName()).toString()));
        // The window is sized but never shown, so prepareFirstFrame must lay out the root at the
        // view's size without a visible window.
        made->resize(300, 200);
        QVERIFY(!made->isVisible());
        document.prepareFirstFrame();
        QQuickItem* root = made->view()->rootObject();
        QVERIFY(root);
        QVERIFY(!made->view()->size().isEmpty());
        QCOMPARE(QSizeF(root->width(), root->height()), QSizeF(made->view()->size()));
    }
};

QTEST_MAIN(TestMainWindowDocument)
#include "tst_main_window_document.moc"
