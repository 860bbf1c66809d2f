// pseudo_translation makes the pseudo language's catalogue source from the
// program's extracted texts: every text becomes its English self between
// "[" and "]", so a tester sees at once which texts the program translates
// and which reach the screen untranslated. Rich texts (beginning with "<")
// stay as they are, so that their markup is still recognised; place
// markers ("%1") and accelerators ("&") are kept because the text is kept
// whole. Plural forms each get the same marked text.
//
//   pseudo_translation <in.ts> <out.ts> <language>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString marked(const QString& source)
{
    if (source.trimmed().isEmpty() || source.startsWith(QLatin1Char('<')))
        return source;
    return QLatin1Char('[') + source + QLatin1Char(']');
}

int fail(const QString& message)
{
    QTextStream(stderr) << "pseudo_translation: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: pseudo_translation <in.ts> <out.ts> <language>"));
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + args.at(1));
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + args.at(2));

    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    QString source;
    bool numerus = false;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument: writer.writeStartDocument(); break;
        case QXmlStreamReader::DTD: writer.writeDTD(QStringLiteral("<!DOCTYPE TS>")); break;
        case QXmlStreamReader::StartElement: {
            const QStringRef name = reader.name();
            if (name == QLatin1String("TS")) {
                writer.writeStartElement(QStringLiteral("TS"));
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    if (attribute.name() != QLatin1String("language"))
                        writer.writeAttribute(attribute);
                }
                writer.writeAttribute(QStringLiteral("language"), args.at(3));
            } else if (name == QLatin1String("message")) {
                numerus = reader.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes");
                writer.writeStartElement(QStringLiteral("message"));
                writer.writeAttributes(reader.attributes());
            } else if (name == QLatin1String("source")) {
                source = reader.readElementText();
                writer.writeTextElement(QStringLiteral("source"), source);
            } else if (name == QLatin1String("translation")) {
                reader.skipCurrentElement();
                writer.writeStartElement(QStringLiteral("translation"));
                if (numerus) {
                    writer.writeTextElement(QStringLiteral("numerusform"), marked(source));
                    writer.writeTextElement(QStringLiteral("numerusform"), marked(source));
                } else {
                    writer.writeCharacters(marked(source));
                }
                writer.writeEndElement();
            } else {
                writer.writeStartElement(name.toString());
                writer.writeAttributes(reader.attributes());
            }
            break;
        }
        case QXmlStreamReader::EndElement: writer.writeEndElement(); break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument: writer.writeEndDocument(); break;
        default: break;
        }
    }
    if (reader.hasError())
        return fail(args.at(1) + QStringLiteral(": ") + reader.errorString());
    if (writer.hasError() || !out.commit())
        return fail(QStringLiteral("cannot write ") + args.at(2));
    return 0;
}
