/*
 * Carries log messages from QML into the program's log as marked JSON texts. encode() puts the
 * level, message and optional source position into a map, and encodeMap() writes it as compact
 * JSON behind the marker. logQmlMessage() spots the marker, and decode() parses the JSON after it
 * into a Context. fill() then supplies any position the record lacks from Qt's message context,
 * and writeRecord() hands the result to the logger. getProperties() is a separate helper that
 * lists an item's property values for log output.
 */
#include "libqml/items/qml_logger.h"

#include <Hyl/Core/Logging/Log.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaProperty>
#include <QStringList>
#include <QVariantMap>
#include <QtQml>

namespace QML {

namespace {

const QLatin1String Marker("5SKawX38bP");
// decode() skips this many UTF-8 bytes, so it must equal the marker's length; the marker is ASCII,
// so its byte count and character count are the same.
constexpr int MarkerLength = 10;

const QString LevelKey = QStringLiteral("Level");
const QString MessageKey = QStringLiteral("Message");
const QString FileKey = QStringLiteral("File");
const QString LineKey = QStringLiteral("Line");
const QString FunctionKey = QStringLiteral("Function");

QString encodeMap(const QVariantMap& record)
{
    // Compact JSON has no line breaks, so a record reaches the message handler as one line.
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact);
    return Logger::marker() + QString::fromUtf8(json);
}

// One record under "QtLogger" at the given position and level.
void writeRecord(const QByteArray& file, int line, const QByteArray& function, int level, const QString& message)
{
    // The level is narrowed to quint16; getLevel() has already limited it to ETrace..EFatal
    // (0..5).
    Hyl::Core::Logging::ApacheLogger(file.constData(), line, function.constData(), quint16(level), "QtLogger").stream()
        << message;
}

} // namespace

// --- Context ----------------------------------------------------------------

int Logger::Context::getLevel() const
{
    // A record without "Level" keeps EUndefined, fails this check and is written at EInfo (2); a
    // number such as 99 or -1 fails the next check in the same way.
    CHECK_RETURN_VALUE(m_Level != Logger::EUndefined, EInfo);
    CHECK_RETURN_VALUE(m_Level >= Logger::ETrace && m_Level <= Logger::EFatal, EInfo);
    return m_Level;
}

void Logger::Context::setLevel(int level)
{
    CHECK_STATEMENT(level != Logger::EUndefined);
    m_Level = level;
}

void Logger::Context::fill(const QMessageLogContext* ctx)
{
    CHECK_RETURN(ctx);
    // Values the record carries win: only an empty file or function, or a line of 0, is replaced,
    // so a record that says "Line": 0 gets Qt's line.
    if (m_File.isEmpty())
        m_File = QByteArray(ctx->file);
    if (m_Line == 0)
        m_Line = ctx->line;
    if (m_Function.isEmpty())
        m_Function = QByteArray(ctx->function);
}

// --- Logger -----------------------------------------------------------------

Logger::Logger(QQuickItem* parent)
    : QQuickItem(parent)
{}

QString Logger::marker()
{
    return Marker;
}

QString Logger::encode(Level level, QString message)
{
    QVariantMap record;
    record.insert(LevelKey, int(level));
    record.insert(MessageKey, message);
    return encodeMap(record);
}

QString Logger::encode(Level level, QString message, QString file, int line, QString function)
{
    QVariantMap record;
    record.insert(LevelKey, int(level));
    record.insert(MessageKey, message);
    record.insert(FileKey, file);
    record.insert(LineKey, line);
    record.insert(FunctionKey, function);
    return encodeMap(record);
}

QString Logger::getProperties(QQuickItem* item)
{
    if (!item)
        return QString();

    // Dynamic properties come first; class properties are appended unless a dynamic one already
    // has the same name.
    QList<QByteArray> names = item->dynamicPropertyNames();
    const QMetaObject* meta = item->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QByteArray name(meta->property(i).name());
        if (!names.contains(name))
            names.append(name);
    }

    QString result = QStringLiteral("\n");
    for (const QByteArray& name : qAsConst(names)) {
        // A property of a type the meta-type system does not know reads as
        // nothing; asking for it would only add a Qt warning to the log.
        const int index = meta->indexOfProperty(name.constData());
        // A negative index is a dynamic property, which is always read; only a declared property
        // of an unknown type is left blank.
        const bool readable = index < 0 || meta->property(index).userType() != QMetaType::UnknownType;
        const QString value = readable ? item->property(name.constData()).toString() : QString();
        result += QStringLiteral("%1: %2\n").arg(QString::fromLatin1(name), value);
    }
    return result;
}

bool Logger::canDecode(const QString& message)
{
    return message.startsWith(Marker, Qt::CaseSensitive);
}

Logger::Context Logger::decode(const QString& message, bool* ok)
{
    if (ok)
        *ok = false;
    // The expression's text is the record's text: kept as written.
    // clang-format off
    CHECK_RETURN_VALUE(canDecode( message ), Context());
    // clang-format on

    QJsonParseError error;
    // mid() works on the UTF-8 bytes, which is why the marker's byte length is what gets skipped.
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8().mid(MarkerLength), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Context();

    const QVariantMap record = document.object().toVariantMap();
    Context context;
    if (record.contains(LevelKey))
        context.setLevel(record.value(LevelKey).toInt());
    if (record.contains(MessageKey))
        context.setMessage(record.value(MessageKey).toString());
    if (record.contains(FileKey))
        context.setFile(record.value(FileKey).toString());
    if (record.contains(LineKey))
        context.setLine(record.value(LineKey).toInt());
    if (record.contains(FunctionKey))
        context.setFunction(record.value(FunctionKey).toString());
    // `ok` depends only on "Message": a record with a message but no level still counts as
    // complete, and its level reads as EInfo.
    if (ok)
        *ok = record.contains(MessageKey);
    return context;
}

bool Logger::logQmlMessage(const QString& message, const QMessageLogContext* context)
{
    if (!canDecode(message))
        return false;

    // A record that does not parse, or lacks a key, is written with what it
    // has: an unreadable one as an empty message at the info level, after
    // the undefined-level check (see Context::getLevel).
    Context record = decode(message);
    if (context)
        record.fill(context);
    writeRecord(record.getFile(), record.getLine(), record.getFunction(), record.getLevel(), record.getMessage());
    return true;
}

void Logger::registerType()
{
    qmlRegisterType<Logger>("Halcyra", 1, 0, "Logger");
}

} // namespace QML
