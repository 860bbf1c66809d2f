// The login document's tests run against a QML stand-in for the window object
// (qml/tst_login_document.qml, "rootItem"). Each property, signal and function
// the stand-in offers must exist on QML::LoginWindow under the same name and
// kind, so that the stand-in cannot drift from the class it stands for.

#include "libqml/components/loginwindow/login_window.h"

#include <QFile>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The stand-in's own bookkeeping for the tests, which the class lacks on purpose.
const QStringList kTestOnly{QStringLiteral("configs"), QStringLiteral("preferencesTriggered"), QStringLiteral("menus")};

// The text of the stand-in object: from "id: rootItem" to the object's end.
QString standInText()
{
    QFile file(QStringLiteral(TAVO_LOGIN_DOCUMENT_TEST));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QStringLiteral("id: rootItem"));
    if (start < 0)
        return QString();
    int depth = 1;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{'))
            ++depth;
        else if (text.at(i) == QLatin1Char('}') && --depth == 0)
            return text.mid(start, i - start);
    }
    return QString();
}

QStringList names(const QString& text, const QString& pattern)
{
    QStringList result;
    QRegularExpressionMatchIterator it
        = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!kTestOnly.contains(name))
            result << name;
    }
    return result;
}

bool hasMethod(const QMetaObject& meta, const QString& name, QMetaMethod::MethodType type)
{
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (QString::fromLatin1(method.name()) == name && method.methodType() == type)
            return true;
    }
    return false;
}

} // namespace

class TestLoginStandIn : public QObject
{
    Q_OBJECT

private slots:
    void standInIsFound()
    {
        const QString text = standInText();
        QVERIFY2(!text.isEmpty(), TAVO_LOGIN_DOCUMENT_TEST);
        QVERIFY(!names(text, QStringLiteral("^\\s*property\\s+\\w+\\s+(\\w+)")).isEmpty());
    }

    void members_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        const QString text = standInText();
        for (const QString& name : names(text, QStringLiteral("^\\s*property\\s+\\w+\\s+(\\w+)")))
            QTest::newRow(qPrintable(QStringLiteral("property ") + name)) << QStringLiteral("property") << name;
        for (const QString& name : names(text, QStringLiteral("^\\s*signal\\s+(\\w+)")))
            QTest::newRow(qPrintable(QStringLiteral("signal ") + name)) << QStringLiteral("signal") << name;
        for (const QString& name : names(text, QStringLiteral("^\\s*function\\s+(\\w+)")))
            QTest::newRow(qPrintable(QStringLiteral("function ") + name)) << QStringLiteral("function") << name;
    }

    // A property of the stand-in is a property of the class, a signal a
    // signal, a function an invokable method or slot.
    void members()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const QMetaObject& meta = QML::LoginWindow::staticMetaObject;
        if (kind == QLatin1String("property"))
            QVERIFY2(meta.indexOfProperty(qPrintable(name)) >= 0, qPrintable(name));
        else if (kind == QLatin1String("signal"))
            QVERIFY2(hasMethod(meta, name, QMetaMethod::Signal), qPrintable(name));
        else
            QVERIFY2(hasMethod(meta, name, QMetaMethod::Method) || hasMethod(meta, name, QMetaMethod::Slot),
                     qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestLoginStandIn)
#include "tst_login_standin.moc"
