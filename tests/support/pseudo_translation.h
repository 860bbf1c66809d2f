#pragma once

// A pseudo-translation of the program's extracted texts: every text of a
// Qt Linguist .ts file "translated" as itself between markers, compiled into
// a .qm file with lrelease. Loading it shows at once which texts on screen
// come through the translation files.
//
//     const QString problem = TestSupport::makePseudoTranslation(ts, lrelease, dir + "/ui_en.qm");

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QString>

namespace TestSupport {

const char PseudoOpen[] = "[";
const char PseudoClose[] = "]";

inline QString pseudoText(const QString& source)
{
    return QLatin1String(PseudoOpen) + source + QLatin1String(PseudoClose);
}

// Returns an empty string on success, else what went wrong.
inline QString makePseudoTranslation(const QString& tsPath, const QString& lrelease, const QString& qmPath,
                                     int* count = nullptr)
{
    QFile in(tsPath);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + tsPath;
    QDomDocument document;
    if (!document.setContent(&in))
        return QStringLiteral("not a .ts file: ") + tsPath;
    const QDomNodeList messages = document.elementsByTagName(QStringLiteral("message"));
    for (int i = 0; i < messages.size(); ++i) {
        QDomElement message = messages.at(i).toElement();
        const QString source = message.firstChildElement(QStringLiteral("source")).text();
        QDomElement translation = message.firstChildElement(QStringLiteral("translation"));
        translation.removeAttribute(QStringLiteral("type"));
        while (translation.hasChildNodes())
            translation.removeChild(translation.firstChild());
        if (message.attribute(QStringLiteral("numerus")) == QLatin1String("yes")) {
            QDomElement form = document.createElement(QStringLiteral("numerusform"));
            form.appendChild(document.createTextNode(pseudoText(source)));
            translation.appendChild(form);
        } else {
            translation.appendChild(document.createTextNode(pseudoText(source)));
        }
    }
    if (count)
        *count = messages.size();
    const QString pseudoTs = qmPath + QStringLiteral(".ts");
    QFile out(pseudoTs);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + pseudoTs;
    out.write(document.toByteArray());
    out.close();
    QProcess release;
    release.start(lrelease, {QStringLiteral("-silent"), pseudoTs, QStringLiteral("-qm"), qmPath});
    if (!release.waitForFinished(60000) || release.exitCode() != 0)
        return QStringLiteral("lrelease failed: ") + QString::fromLocal8Bit(release.readAllStandardError());
    return QFile::exists(qmPath) ? QString() : QStringLiteral("lrelease made no file");
}

} // namespace TestSupport
