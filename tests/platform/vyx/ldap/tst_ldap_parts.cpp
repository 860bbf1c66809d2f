// The corporate directory's pieces that need no server: the typed text as
// a filter value (RFC 4515), the configuration from the settings, and an
// entry from outside as a result (long values cut, invalid UTF-8 replaced,
// photos that are no picture dropped).

#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Ldap/LdapConfig.h>
#include <Vyx/Ldap/LdapEntry.h>
#include <Vyx/Ldap/LdapFilter.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Vyx::Ldap;
namespace V = Vyx::Backend::Vocabulary::Search;

namespace {

// The 8 by 8 JPEG picture the directory fixture uses.
QByteArray jpeg()
{
    // The picture is decoded from base64 on each call; the photo rows use it whole, cut to its
    // first 20 bytes, and followed by 2 MiB of zeros.
    return QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8t"
        "MC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAAR"
        "CAAIAAgDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/"
        "8QAFQEBAQAAAAAAAAAAAAAAAAAABgf/"
        "xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCXAUUYf//Z");
}

} // namespace

class TestLdapParts : public QObject
{
    Q_OBJECT

private slots:
    // escapeValue gives UTF-8 bytes in which star, parentheses, backslash and NUL become a
    // backslash and two lowercase hex digits, while other filter operators pass through.
    void escapesTheFiltersCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");

        QTest::newRow("plain") << "anna" << QByteArray("anna");
        QTest::newRow("star") << "a*b" << QByteArray("a\\2ab");
        QTest::newRow("parentheses") << "(x)" << QByteArray("\\28x\\29");
        QTest::newRow("backslash") << "a\\b" << QByteArray("a\\5cb");
        // escapeValue alone keeps NUL as an escape; build() drops control characters before
        // escaping, as a later row shows.
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QByteArray("a\\00b");
        QTest::newRow("accents as UTF-8") << QStringLiteral("José") << QByteArray("Jos\xc3\xa9");
        // A character beyond the basic plane becomes its four UTF-8 bytes, never two encoded
        // surrogates.
        QTest::newRow("beyond the plane") << QStringLiteral("\U0001F600") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("a filter typed") << ")(|(uid=*))(" << QByteArray("\\29\\28|\\28uid=\\2a\\29\\29\\28");
        // A typed escape stays text: its backslash is escaped, so the server reads the characters
        // themselves.
        QTest::newRow("escape typed") << "\\2a" << QByteArray("\\5c2a");
        QTest::newRow("equals and ampersand stay") << "=&|!~<>" << QByteArray("=&|!~<>");
    }
    void escapesTheFiltersCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        QCOMPARE(LdapFilter::escapeValue(text), escaped);
    }

    void buildsTheFilterOfTheTypedText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("filter");

        // %s marks where the typed text goes; the pattern adds its own trailing wildcard.
        const QString cn = QStringLiteral("(cn=%s*)");
        QTest::newRow("the field's trailing star dropped") << cn << "ann*" << QByteArray("(cn=ann*)");
        QTest::newRow("no trailing star") << cn << "ann" << QByteArray("(cn=ann*)");
        // Only one typed trailing star is removed: "ann**" keeps one star, escaped, before the
        // pattern's wildcard.
        QTest::newRow("only one trailing star dropped") << cn << "ann**" << QByteArray("(cn=ann\\2a*)");
        QTest::newRow("a star alone finds a star") << cn << "**" << QByteArray("(cn=\\2a*)");
        // When nothing is left after the star is removed, or only blanks, build() returns an empty
        // filter and nothing is searched.
        QTest::newRow("nothing left") << cn << "*" << QByteArray();
        QTest::newRow("blank") << cn << "   *" << QByteArray();
        // Every %s is replaced, with the same escaped text each time.
        QTest::newRow("every placeholder") << "(|(cn=%s*)(sn=%s*))"
                                           << "a(" << QByteArray("(|(cn=a\\28*)(sn=a\\28*))");
        // The replacement is not scanned again, so a typed %s stays literal text.
        QTest::newRow("a placeholder typed is text") << cn << "%s" << QByteArray("(cn=%s*)");
        QTest::newRow("control characters dropped")
            << cn << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("\n\tb\x7f")) << QByteArray("(cn=ab*)");
        // Templates that are not exactly one balanced filter give an empty filter instead of a
        // query.
        QTest::newRow("no filter") << "cn=%s"
                                   << "a" << QByteArray();
        QTest::newRow("two filters") << "(cn=%s)(sn=%s)"
                                     << "a" << QByteArray();
        QTest::newRow("unbalanced") << "(|(cn=%s)"
                                    << "a" << QByteArray();
        // The text is cut to MaxTextLength characters before escaping, so each kept parenthesis
        // becomes one \28.
        QTest::newRow("ten thousand characters: the first ones")
            << cn << QString(10000, QLatin1Char('('))
            << "(cn=" + QByteArray("\\28").repeated(LdapFilter::MaxTextLength) + "*)";
        // MaxTextLength-1 letters plus a two-unit character make MaxTextLength+1 units. A cut at
        // MaxTextLength would split the pair, so the whole character goes and only the letters
        // remain.
        QTest::newRow("no half of a pair at the cut")
            << cn << QString(LdapFilter::MaxTextLength - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600")
            << "(cn=" + QByteArray(LdapFilter::MaxTextLength - 1, 'a') + "*)";
    }
    void buildsTheFilterOfTheTypedText()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QByteArray, filter);
        QCOMPARE(LdapFilter::build(pattern, text), filter);
    }

    void defaultFilterIsWellFormed()
    {
        // The default template must pass its own check and put the text into a cn prefix match.
        QVERIFY(LdapFilter::isWellFormed(LdapFilter::defaultTemplate()));
        QVERIFY(LdapFilter::build(LdapFilter::defaultTemplate(), QStringLiteral("x")).contains("(cn=x*)"));
    }

    void readsTheSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("bindDn");
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<int>("timeLimit");

        // Only the address and the base are given; everything else comes from the defaults.
        const QVariantMap named{{QStringLiteral("ldap/url"), QStringLiteral("ldap://127.0.0.1:389")},
                                {QStringLiteral("ldap/base"), QStringLiteral("dc=tavo,dc=test")}};
        // Without an address the configuration is unusable; limits still take their defaults of
        // 200 entries and 10 seconds.
        QTest::newRow("nothing named") << QVariantMap() << ""
                                       << "" << false << "" << 200 << 10;
        QTest::newRow("anonymous") << named << ""
                                   << "" << true << "" << 200 << 10;
        QVariantMap pattern = named;
        pattern.insert(QStringLiteral("ldap/binddn"), QStringLiteral("uid=%s,ou=people,dc=tavo,dc=test"));
        // A binddn containing %s takes the user's name, giving uid=anna,... here.
        QTest::newRow("name from the credentials") << pattern << "anna"
                                                   << "pw" << true << "uid=anna,ou=people,dc=tavo,dc=test" << 200 << 10;
        // With a pattern but no user name, the bind name stays empty, so the bind is anonymous.
        QTest::newRow("no name for the pattern") << pattern << ""
                                                 << "" << true << "" << 200 << 10;
        // Without a binddn setting, the credentials' name is used as the bind name as it stands.
        QTest::newRow("the credentials' name itself") << named << "cn=x,dc=y"
                                                      << "pw" << true << "cn=x,dc=y" << 200 << 10;
        QVariantMap limits = named;
        limits.insert(QStringLiteral("ldap/sizelimit"), 100000);
        limits.insert(QStringLiteral("ldap/timelimit"), -5);
        // Out-of-range limits are clamped: 100000 down to MaxSizeLimit, and -5 up to 1 second.
        QTest::newRow("limits bounded") << limits << ""
                                        << "" << true << "" << LdapConfig::MaxSizeLimit << 1;
        QVariantMap words = named;
        words.insert(QStringLiteral("ldap/sizelimit"), QStringLiteral("many"));
        // A size limit that is no number falls back to the default of 200.
        QTest::newRow("limits that are no number") << words << ""
                                                   << "" << true << "" << 200 << 10;
    }
    void readsTheSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, configured);
        QFETCH(QString, bindDn);
        QFETCH(int, sizeLimit);
        QFETCH(int, timeLimit);
        QTemporaryDir dir;
        QSettings file(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        // Writes the row's keys into a temporary INI file, which fromSettings reads like real
        // settings.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            file.setValue(it.key(), it.value());
        const LdapConfig config = LdapConfig::fromSettings(file, user, password);
        QCOMPARE(config.isConfigured(), configured);
        QCOMPARE(config.bindDn, bindDn);
        QCOMPARE(config.sizeLimit, sizeLimit);
        QCOMPARE(config.timeLimitSeconds, timeLimit);
        // No row sets a filter, so every configuration keeps the default template.
        QCOMPARE(config.filter, LdapFilter::defaultTemplate());
        if (configured)
            QCOMPARE(config.problem(), QString());
    }

    void refusesAddressesThatAreNoDirectory_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        QTest::newRow("ldap") << "ldap://dir.example:389" << true;
        QTest::newRow("ldaps") << "LDAPS://dir.example" << true;
        QTest::newRow("http") << "http://dir.example" << false;
        QTest::newRow("no host") << "ldap://" << false;
        QTest::newRow("words") << "not an address" << false;
    }
    void refusesAddressesThatAreNoDirectory()
    {
        QFETCH(QString, url);
        QFETCH(bool, usable);
        LdapConfig config;
        config.url = url;
        config.base = QStringLiteral("dc=x");
        config.filter = LdapFilter::defaultTemplate();
        // problem() is empty exactly when the address is usable; the base and filter are set so
        // they cannot be the reason.
        QCOMPARE(config.problem().isEmpty(), usable);
    }

    void attributeNamesFromTheSettings()
    {
        QTemporaryDir dir;
        QSettings file(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        file.setValue(QStringLiteral("ldap/url"), QStringLiteral("ldap://h"));
        file.setValue(QStringLiteral("ldap/base"), QStringLiteral("dc=h"));
        // A comma-separated list becomes trimmed names in their given order.
        file.setValue(QStringLiteral("ldap/attributes/phone"), QStringLiteral("ipPhone, telephoneNumber"));
        file.setValue(QStringLiteral("ldap/attributes/uri"), QStringLiteral("msRTCSIP-PrimaryUserAddress"));
        file.setValue(QStringLiteral("ldap/attributes/mail"), QStringLiteral("(mail=*), mail"));
        const LdapConfig config = LdapConfig::fromSettings(file, QString(), QString());
        QCOMPARE(config.attributes.value(QStringLiteral("phone")),
                 (QStringList{QStringLiteral("ipPhone"), QStringLiteral("telephoneNumber")}));
        QCOMPARE(config.attributes.value(QStringLiteral("uri")),
                 QStringList{QStringLiteral("msRTCSIP-PrimaryUserAddress")});
        // A name that is no attribute name is left out.
        QCOMPARE(config.attributes.value(QStringLiteral("mail")), QStringList{QStringLiteral("mail")});
        // The photo attribute is requested even though no photo name was configured.
        QVERIFY(config.requestedAttributes().contains(QStringLiteral("jpegPhoto")));
    }

    // The attribute names of the usual schemas fill the result's fields.
    void mapsTheUsualAttributes_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("additional");

        QTest::newRow("displayName") << "displayName" << V::Field::DisplayName << false;
        QTest::newRow("cn") << "cn" << V::Field::DisplayName << false;
        QTest::newRow("givenName") << "givenName" << V::Field::FirstName << false;
        QTest::newRow("sn") << "sn" << V::Field::LastName << false;
        QTest::newRow("telephoneNumber") << "telephoneNumber" << V::Field::Phone << false;
        QTest::newRow("ipPhone") << "ipPhone" << V::Field::Phone << false;
        QTest::newRow("mobile") << "mobile"
                                << "mobile" << true;
        QTest::newRow("mail") << "mail"
                              << "mail" << true;
        QTest::newRow("title") << "title"
                               << "title" << true;
        QTest::newRow("department") << "department"
                                    << "department" << true;
        QTest::newRow("ou") << "ou"
                            << "department" << true;
        QTest::newRow("l") << "l"
                           << "location" << true;
        QTest::newRow("physicalDeliveryOfficeName") << "physicalDeliveryOfficeName"
                                                    << "location" << true;
    }
    void mapsTheUsualAttributes()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, field);
        QFETCH(bool, additional);
        LdapEntry::Attributes attributes;
        // Attribute names are stored lowercase, the form toResult looks them up in; the value
        // repeats the attribute's name so the target field can be checked.
        attributes.insert(attribute.toLower(), {QByteArray("Value ") + attribute.toUtf8()});
        // A default LdapConfig and a null warnings list are accepted.
        const QVariantMap result = LdapEntry::toResult(QStringLiteral("uid=a,dc=x"), attributes, LdapConfig(), nullptr);
        // Extra fields live in the AdditionalData map; the main fields sit at the top level.
        const QVariantMap where = additional ? result.value(V::Field::AdditionalData).toMap() : result;
        QCOMPARE(where.value(field).toString(), QStringLiteral("Value ") + attribute);
    }

    void firstAttributeGivenWins()
    {
        LdapEntry::Attributes attributes;
        attributes.insert(QStringLiteral("cn"), {"Common"});
        // The result is Shown from displayName, not cn, and department rather than ou, with
        // displayname's empty first value passed over.
        attributes.insert(QStringLiteral("displayname"), {"", "Shown"});
        attributes.insert(QStringLiteral("ou"), {"Unit"});
        attributes.insert(QStringLiteral("department"), {"Department"});
        const QVariantMap result = LdapEntry::toResult(QStringLiteral("uid=a"), attributes, LdapConfig(), nullptr);
        QCOMPARE(result.value(V::Field::DisplayName).toString(), QStringLiteral("Shown"));
        QCOMPARE(result.value(V::Field::AdditionalData).toMap().value(QStringLiteral("department")).toString(),
                 QStringLiteral("Department"));
    }

    void nameFromGivenAndSurnameWhenNoneIsShown()
    {
        LdapEntry::Attributes attributes;
        attributes.insert(QStringLiteral("givenname"), {"Ada"});
        attributes.insert(QStringLiteral("sn"), {"Byron"});
        const QVariantMap result = LdapEntry::toResult(QStringLiteral("uid=a"), attributes, LdapConfig(), nullptr);
        // With neither displayName nor cn, the shown name is the given name and surname joined by
        // a space.
        QCOMPARE(result.value(V::Field::DisplayName).toString(), QStringLiteral("Ada Byron"));
    }

    // Values from a hostile directory.
    void hostileValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warned");

        QTest::newRow("plain") << QByteArray("Anna") << "Anna" << false;
        // A megabyte is cut to MaxTextLength characters, with a warning.
        QTest::newRow("one megabyte") << QByteArray(1024 * 1024, 'a')
                                      << QString(LdapEntry::MaxTextLength, QLatin1Char('a')) << true;
        QTest::newRow("one megabyte of accents")
            << QByteArray("\xc3\xa9").repeated(512 * 1024) << QString(LdapEntry::MaxTextLength, QChar(0xe9)) << true;
        // Each invalid byte, including the lone trailing lead byte, becomes U+FFFD, without a
        // warning.
        QTest::newRow("invalid UTF-8") << QByteArray("a\xff\xfe"
                                                     "b\xc3")
                                       << QStringLiteral("a\ufffd\ufffdb\ufffd") << false;
        // Newline, tab, other control characters and DEL are dropped silently.
        QTest::newRow("control characters") << QByteArray("a\x01\nb\x7f\tc") << "abc" << false;
        // The explicit length keeps the NUL inside the byte array.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << "ab" << false;
        QTest::newRow("markup stays text") << QByteArray("<b>x</b>") << "<b>x</b>" << false;
    }
    void hostileValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QFETCH(bool, warned);
        LdapEntry::Attributes attributes;
        attributes.insert(QStringLiteral("cn"), {value});
        QStringList warnings;
        const QVariantMap result = LdapEntry::toResult(QStringLiteral("uid=a"), attributes, LdapConfig(), &warnings);
        QCOMPARE(result.value(V::Field::DisplayName).toString(), expected);
        // Among these rows, only cutting a value produces a warning.
        QCOMPARE(!warnings.isEmpty(), warned);
    }

    void photos_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");

        // Attribute keys are given lowercase, as toResult expects.
        QTest::newRow("jpegPhoto") << "jpegphoto" << jpeg() << true;
        QTest::newRow("thumbnailPhoto") << "thumbnailphoto" << jpeg() << true;
        QTest::newRow("text") << "jpegphoto" << QByteArray("not a picture") << false;
        // The first 20 bytes start like a JPEG but are not a whole picture, so the photo is
        // dropped.
        QTest::newRow("a JPEG's start only") << "jpegphoto" << jpeg().left(20) << false;
        // The valid picture plus 2 MiB exceeds the size allowed for a photo.
        QTest::newRow("too large") << "jpegphoto" << jpeg() + QByteArray(2 * 1024 * 1024, '\0') << false;
    }
    void photos()
    {
        QFETCH(QString, attribute);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        LdapEntry::Attributes attributes;
        attributes.insert(QStringLiteral("cn"), {"Anna"});
        attributes.insert(attribute, {bytes});
        QStringList warnings;
        const QVariantMap result = LdapEntry::toResult(QStringLiteral("uid=a"), attributes, LdapConfig(), &warnings);
        const QString photo = result.value(V::Field::AdditionalData).toMap().value(QStringLiteral("photo")).toString();
        QCOMPARE(photo.startsWith(QLatin1String("data:image/jpeg;base64,")), kept);
        // A dropped photo always leaves a warning, and a kept one none.
        QCOMPARE(warnings.isEmpty(), kept);
        // The person's name survives whatever happens to the photo.
        QCOMPARE(result.value(V::Field::DisplayName).toString(), QStringLiteral("Anna"));
    }
};

QTEST_GUILESS_MAIN(TestLdapParts)
#include "tst_ldap_parts.moc"
