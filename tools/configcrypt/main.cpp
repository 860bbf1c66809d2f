// configcrypt: encrypts (or decrypts) a configuration document with the
// program's configuration key.
//
//     configcrypt encrypt <plain.xml> <config.xml>
//     configcrypt decrypt <config.xml> <plain.xml>
//
// An encrypted document must be a configuration with a name; the output is
// written atomically.

#include "application/ApplicationInfo.h"

#include <Hyl/Bytes.h>
#include <Hyl/Crypto/Blowfish.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// Prints the message with the tool's prefix to standard error and returns exit code 1, so a caller
// can end with `return fail(...)`; bad usage returns 2 instead.
int fail(const QString& text)
{
    std::fprintf(stderr, "configcrypt: %s\n", qPrintable(text));
    return 1;
}

// Whether the text is a configuration document with a name.
bool isNamedConfiguration(const QByteArray& plain)
{
    // Only the first start element is judged: it must be named configuration and carry a name
    // attribute that is not blank after trimming, so name=" " is refused as well as a missing
    // name.
    QXmlStreamReader xml(plain);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() != QLatin1String("configuration")
                || xml.attributes().value(QLatin1String("name")).trimmed().isEmpty())
                return false;
            break;
        }
    }
    // Reads the rest of the document so that text malformed after the root's start tag still fails
    // through hasError().
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args.at(1) != QLatin1String("encrypt") && args.at(1) != QLatin1String("decrypt"))) {
        std::fprintf(stderr, "usage: configcrypt encrypt|decrypt <input> <output>\n");
        return 2;
    }
    const bool encrypt = args.at(1) == QLatin1String("encrypt");

    QFile input(args.at(2));
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(args.at(2), input.errorString()));
    const QByteArray data = input.readAll();

    Hyl::Crypto::Blowfish cipher;
    // The same key serves both directions, so a file written by encrypt here is read back by
    // decrypt here.
    const QByteArray key = ApplicationInfo::configurationKey();
    Hyl::Bytes keyBytes;
    keyBytes.Copy(key.constData(), key.size());
    if (!cipher.Initialize(keyBytes, Hyl::Crypto::Blowfish::CbcPadded))
        return fail(QStringLiteral("the cipher cannot be initialised"));

    QByteArray output;
    if (encrypt) {
        // Only encryption checks its input; decryption takes any bytes and relies on the cipher's
        // result.
        if (!isNamedConfiguration(data))
            return fail(QStringLiteral("%1 is not a configuration document with a name").arg(args.at(2)));
        output = cipher.Encrypt(Hyl::Bytes::fromByteArray(data)).toByteArray();
    } else {
        output = cipher.Decrypt(Hyl::Bytes::fromByteArray(data)).toByteArray();
    }
    // An empty result counts as failure in either direction, so a decryption yielding no bytes is
    // reported as failed too.
    if (output.isEmpty())
        return fail(QStringLiteral("%1 of %2 failed").arg(args.at(1), args.at(2)));

    QSaveFile out(args.at(3));
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any existing output file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(args.at(3), out.errorString()));
    return 0;
}
