/*
 * Builds a session's configuration by gathering values by id from the configuration chosen at
 * sign-in, laying the server's values over them and handing the map to the directory's offer. The
 * finished map is then written out as an XML document that a new Config parses. valueText() turns
 * each value into element text, configurationXml() writes the document, and merged() decides the
 * order in which the sources overwrite one another.
 */
#include "SessionConfiguration.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Ldap/SessionDirectory.h>
#include <Vyx/Settings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamWriter>

namespace Vyx {
namespace Sessions {
namespace SessionConfiguration {

namespace {

// Bools become "true" or "false", lists become a compact JSON array, and anything else goes
// through toString(), so an invalid QVariant gives empty text.
QString valueText(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A list (value 72's language and number pairs) travels as JSON text.
    if (value.type() == QVariant::List)
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    return value.toString();
}

// Because `values` is a QMap, the value elements come out in ascending id order; ids 72 and 5 are
// written as 5 first. The version attribute is always "1".
QByteArray configurationXml(const QString& name, const QMap<int, QVariant>& values)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("configuration"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (auto it = values.begin(); it != values.end(); ++it) {
        writer.writeStartElement(QStringLiteral("value"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
        writer.writeCharacters(valueText(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

} // namespace

Configuration::Config* merged(const Configuration::Config* chosen, const QMap<int, QVariant>& server,
                              const QString& serviceAddress, QObject* parent)
{
    QMap<int, QVariant> values;
    QString name;
    QString path;
    if (chosen) {
        for (int id : chosen->ids())
            values.insert(id, chosen->getValue(id));
        name = chosen->getName();
        path = chosen->getPath();
    }
    // Server values are inserted after the chosen ones, so on a duplicate id the server wins:
    // chosen id 5 = "a" and server id 5 = "b" leave "b".
    for (auto it = server.begin(); it != server.end(); ++it)
        values.insert(it.key(), it.value());
    // Without a chosen configuration, or with one whose name is empty, the service address names
    // the result; the path stays empty without `chosen`.
    if (name.isEmpty())
        name = serviceAddress;
    // The directory's offer gets the map only after both overlays, so it sees the chosen and
    // server values together.
    Ldap::SessionDirectory::offerIn(Settings(Settings::Application), &values);

    // An unparsable result is still returned, owned through `parent`; callers get an invalid
    // Config rather than null.
    auto* config = new Configuration::Config(configurationXml(name, values), path, parent);
    if (!config->isValid())
        LOG_ERROR() << "The session's configuration does not parse: " << config->errorString();
    return config;
}

} // namespace SessionConfiguration
} // namespace Sessions
} // namespace Vyx
