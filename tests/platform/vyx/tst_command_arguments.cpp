// The one checker of scenario command arguments, each kind of argument with
// good, missing, extra, wrong and hostile arguments; and the command table:
// every command declared with its usage and help, listed once in the help.

#include <Vyx/Service/CommandArguments.h>
#include <Vyx/Service/Commands.h>

#include <QtTest>

using Vyx::Service::Argument;
using Vyx::Service::Command;
using Vyx::Service::Commands;
namespace Arguments = Vyx::Service::Arguments;

namespace {

// Usage is the fallback problem handed to Arguments::check in every row. A row that expects it
// means the line was refused with no problem of its own. The empty QString in ok means the
// arguments were accepted.
const QString Usage = QStringLiteral("usage");

// The argument lists the rows check, by name.
QList<Argument> specification(const QString& name)
{
    // The table is built once, on the first call. Each key is a value of the rows' specification
    // column. Modifiers chain on an argument: optional() lets it be left out, rest() takes every
    // remaining argument, joined() reads the remaining pieces as one text, orSay() replaces Usage
    // with its own problem with %1 filled in, and where() adds a predicate the word must pass.
    static const QHash<QString, QList<Argument>> all{
        {QStringLiteral("none"), {}},
        {QStringLiteral("word"), {Argument::word()}},
        {QStringLiteral("account"), {Argument::account()}},
        {QStringLiteral("id"), {Argument::id()}},
        {QStringLiteral("choice"), {Argument::choice({QStringLiteral("on"), QStringLiteral("off")})}},
        {QStringLiteral("integer 1-19"), {Argument::integer(1, 19)}},
        {QStringLiteral("integer"), {Argument::integer()}},
        {QStringLiteral("text 1-10"), {Argument::text(1, 10)}},
        {QStringLiteral("text 0-10"), {Argument::text(0, 10)}},
        {QStringLiteral("optional choice, integer"),
         {Argument::choice({QStringLiteral("video")}).optional(), Argument::integer(0, 9)}},
        {QStringLiteral("word, optional integer"),
         {Argument::word(), Argument::integer(0, 9).optional().orSay(QStringLiteral("bad \"%1\""))}},
        {QStringLiteral("word, optional word"), {Argument::word(), Argument::word().optional()}},
        {QStringLiteral("word, integers"),
         {Argument::word(), Argument::integer().rest().orSay(QStringLiteral("not a number: %1"))}},
        {QStringLiteral("word, optional words"), {Argument::word(), Argument::word().optional().rest()}},
        {QStringLiteral("word, joined text 1-5"), {Argument::word(), Argument::text(1, 5).joined()}},
        {QStringLiteral("word where x"),
         {Argument::word().where([](const QString& text) { return text.startsWith(QLatin1Char('x')); })}},
    };
    // QHash::value returns an empty list for an unknown key. That is the same list as "none", so a
    // mistyped specification column silently checks a command that takes no arguments.
    return all.value(name);
}

// Returns times copies of text, and an empty list for zero. It builds the 200,000-argument rows
// and the 250 surplus arguments that everyCommandHasUsageAndHelp feeds each command.
QStringList repeated(const QString& text, int times)
{
    QStringList list;
    // Reserving up front keeps the 200,000 appends of the large rows from reallocating over and
    // over.
    list.reserve(times);
    for (int i = 0; i < times; ++i)
        list.append(text);
    return list;
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestCommandArguments : public QObject
{
    Q_OBJECT

private slots:
    void checkerReadsEachKind_data();
    void checkerReadsEachKind();
    void everyCommandHasUsageAndHelp();
    void helpListsEachCommandAndConditionOnce();
    void idArgumentsAreTheIdKinds();
    void hostileArgumentsGetAShortProblem_data();
    void hostileArgumentsGetAShortProblem();
    void commandLinesUseTheirCommandsChecker_data();
    void commandLinesUseTheirCommandsChecker();
};

// Each row names a specification from the table above, the split arguments, and the exact problem
// check must return.
void TestCommandArguments::checkerReadsEachKind_data()
{
    QTest::addColumn<QString>("specification");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    // The 200,000-character argument checks three things. A plain word takes any length.
    // Length-limited kinds refuse it. An own problem quotes only its first 40 characters.
    const QString huge(200000, QLatin1Char('x'));
    const QString ok;

    QTest::newRow("none, none") << "none" << QStringList() << ok;
    // An extra argument for a command taking none is refused with the usage problem, not ignored.
    QTest::newRow("none, extra") << "none" << QStringList{"a"} << Usage;

    QTest::newRow("word") << "word" << QStringList{"bob"} << ok;
    QTest::newRow("word, missing") << "word" << QStringList() << Usage;
    QTest::newRow("word, extra") << "word" << QStringList{"bob", "carol"} << Usage;
    // A plain word accepts the empty string, unlike account, choice and integer below.
    QTest::newRow("word, empty") << "word" << QStringList{""} << ok;
    QTest::newRow("word, 200,000 characters") << "word" << QStringList{huge} << ok;

    QTest::newRow("account, user") << "account" << QStringList{"alice"} << ok;
    QTest::newRow("account, address") << "account" << QStringList{"alice@demo.tavo"} << ok;
    // An account must hold something other than blanks. Its length limit is inclusive at 1024
    // characters: 1024 passes and 1025 fails.
    QTest::newRow("account, empty") << "account" << QStringList{""} << Usage;
    QTest::newRow("account, blanks") << "account" << QStringList{" \t "} << Usage;
    QTest::newRow("account, 1024 characters") << "account" << QStringList{QString(1024, 'a')} << ok;
    QTest::newRow("account, 1025 characters") << "account" << QStringList{QString(1025, 'a')} << Usage;
    QTest::newRow("account, missing") << "account" << QStringList() << Usage;

    QTest::newRow("id") << "id" << QStringList{"call-3"} << ok;
    QTest::newRow("id, missing") << "id" << QStringList() << Usage;
    QTest::newRow("id, extra") << "id" << QStringList{"c1", "c2"} << Usage;

    QTest::newRow("choice") << "choice" << QStringList{"off"} << ok;
    // A choice must match one of its words exactly and in full. Case differences, a prefix such as
    // "of", and a trailing control character are all refused.
    QTest::newRow("choice, other case") << "choice" << QStringList{"ON"} << Usage;
    QTest::newRow("choice, part of one") << "choice" << QStringList{"of"} << Usage;
    QTest::newRow("choice, control character") << "choice" << QStringList{QStringLiteral("on\x01")} << Usage;
    QTest::newRow("choice, missing") << "choice" << QStringList() << Usage;
    QTest::newRow("choice, extra") << "choice" << QStringList{"on", "off"} << Usage;
    QTest::newRow("choice, empty") << "choice" << QStringList{""} << Usage;

    // Bounds are inclusive: 1 and 19 pass, 0 and 20 fail. Only ASCII decimal digits with an
    // optional leading minus are read, and leading zeros are allowed ("05" is 5). Plus signs,
    // blanks, exponents, hexadecimal and other scripts' digits are refused.
    QTest::newRow("integer, lowest") << "integer 1-19" << QStringList{"1"} << ok;
    QTest::newRow("integer, highest") << "integer 1-19" << QStringList{"19"} << ok;
    QTest::newRow("integer, leading zero") << "integer 1-19" << QStringList{"05"} << ok;
    QTest::newRow("integer, below") << "integer 1-19" << QStringList{"0"} << Usage;
    QTest::newRow("integer, above") << "integer 1-19" << QStringList{"20"} << Usage;
    QTest::newRow("integer, negative") << "integer 1-19" << QStringList{"-1"} << Usage;
    QTest::newRow("integer, plus sign") << "integer 1-19" << QStringList{"+5"} << Usage;
    QTest::newRow("integer, blank before") << "integer 1-19" << QStringList{" 5"} << Usage;
    QTest::newRow("integer, word") << "integer 1-19" << QStringList{"five"} << Usage;
    QTest::newRow("integer, trailing letters") << "integer 1-19" << QStringList{"5x"} << Usage;
    QTest::newRow("integer, exponent") << "integer 1-19" << QStringList{"1e1"} << Usage;
    QTest::newRow("integer, hexadecimal") << "integer 1-19" << QStringList{"0x10"} << Usage;
    QTest::newRow("integer, other digits") << "integer 1-19" << QStringList{QStringLiteral("\u0661\u0662")} << Usage;
    QTest::newRow("integer, control character") << "integer 1-19" << QStringList{QStringLiteral("5\x01")} << Usage;
    QTest::newRow("integer, empty") << "integer 1-19" << QStringList{""} << Usage;
    QTest::newRow("integer, minus alone") << "integer 1-19" << QStringList{"-"} << Usage;
    // A number too big for any integer type is refused rather than wrapped or clamped into range,
    // even at 200,000 digits.
    QTest::newRow("integer, 20 digits") << "integer 1-19" << QStringList{"99999999999999999999"} << Usage;
    QTest::newRow("integer, 200,000 digits") << "integer 1-19" << QStringList{QString(200000, '9')} << Usage;
    QTest::newRow("integer, missing") << "integer 1-19" << QStringList() << Usage;
    QTest::newRow("integer, extra") << "integer 1-19" << QStringList{"5", "6"} << Usage;
    // integer() with no bounds spans int exactly, from -2147483648 to 2147483647. The next value
    // up, 2147483648, is refused.
    QTest::newRow("whole number, int's lowest") << "integer" << QStringList{"-2147483648"} << ok;
    QTest::newRow("whole number, int's highest") << "integer" << QStringList{"2147483647"} << ok;
    QTest::newRow("whole number, past int") << "integer" << QStringList{"2147483648"} << Usage;
    QTest::newRow("whole number, past 64 bits") << "integer" << QStringList{"-9223372036854775809"} << Usage;

    // Text may hold blanks inside and its length counts characters. With a minimum of 1, text made
    // only of blanks counts as empty and is refused.
    QTest::newRow("text") << "text 1-10" << QStringList{"a b"} << ok;
    QTest::newRow("text, longest") << "text 1-10" << QStringList{QString(10, 't')} << ok;
    QTest::newRow("text, too long") << "text 1-10" << QStringList{QString(11, 't')} << Usage;
    QTest::newRow("text, 200,000 characters") << "text 1-10" << QStringList{huge} << Usage;
    QTest::newRow("text, empty") << "text 1-10" << QStringList{""} << Usage;
    QTest::newRow("text, blanks") << "text 1-10" << QStringList{"  \t"} << Usage;
    QTest::newRow("text, missing") << "text 1-10" << QStringList() << Usage;
    QTest::newRow("text, extra") << "text 1-10" << QStringList{"a", "b"} << Usage;
    // A minimum of 0 lets empty text through, but the maximum of 10 still applies.
    QTest::newRow("text may be empty") << "text 0-10" << QStringList{""} << ok;
    QTest::newRow("text may be empty, not too long") << "text 0-10" << QStringList{QString(11, 't')} << Usage;

    // When the first argument is not the optional choice's word, the choice is passed over and
    // that argument is read as the integer. So "audio 5" fails on "audio" as an integer, and
    // "video" alone leaves the integer missing.
    QTest::newRow("optional choice given") << "optional choice, integer" << QStringList{"video", "5"} << ok;
    QTest::newRow("optional choice passed over") << "optional choice, integer" << QStringList{"5"} << ok;
    QTest::newRow("optional choice, then nothing") << "optional choice, integer" << QStringList{"video"} << Usage;
    QTest::newRow("optional choice, wrong word") << "optional choice, integer" << QStringList{"audio", "5"} << Usage;
    QTest::newRow("optional choice, none") << "optional choice, integer" << QStringList() << Usage;

    // A left-out optional argument is accepted. An optional argument that is given but out of
    // range (70 against 0 to 9) gets the orSay problem with the argument in place of %1.
    QTest::newRow("optional left out") << "word, optional integer" << QStringList{"bob"} << ok;
    QTest::newRow("optional given") << "word, optional integer" << QStringList{"bob", "7"} << ok;
    QTest::newRow("optional out of range, own problem")
        << "word, optional integer" << QStringList{"bob", "70"} << "bad \"70\"";
    // The quoted argument is cut to its first 40 characters, so a huge argument cannot make a huge
    // problem.
    QTest::newRow("own problem quotes 40 characters")
        << "word, optional integer" << QStringList{"bob", huge} << "bad \"" + QString(40, 'x') + "\"";
    // Once every argument, optional ones included, has taken a value, anything left over is
    // refused with Usage.
    QTest::newRow("optional, extra") << "word, optional integer" << QStringList{"bob", "7", "8"} << Usage;
    QTest::newRow("optional word, extra") << "word, optional word" << QStringList{"a", "b", "c"} << Usage;

    // A rest argument takes every remaining argument, each checked as an integer, and needs at
    // least one unless it is optional. The problem names only the first bad one: "x", not "y".
    QTest::newRow("rest") << "word, integers" << QStringList{"bob", "1", "-2", "3"} << ok;
    QTest::newRow("rest, missing") << "word, integers" << QStringList{"bob"} << Usage;
    QTest::newRow("rest, a wrong one") << "word, integers" << QStringList{"bob", "1", "x", "y"} << "not a number: x";
    QTest::newRow("rest, 200,000 of them") << "word, integers" << (QStringList{"bob"} + repeated("7", 200000)) << ok;
    QTest::newRow("optional rest, none") << "word, optional words" << QStringList{"bob"} << ok;
    QTest::newRow("optional rest, 200,000 words")
        << "word, optional words" << (QStringList{"bob"} + repeated("x", 200000)) << ok;
    QTest::newRow("optional rest, nothing at all") << "word, optional words" << QStringList() << Usage;

    // The pieces after the word are read together as one text limited to 5 characters. "ab" and
    // "c" fit. "abc" and "def" do not, nor do 200,000 pieces.
    QTest::newRow("joined text") << "word, joined text 1-5" << QStringList{"r", "ab", "c"} << ok;
    QTest::newRow("joined text too long") << "word, joined text 1-5" << QStringList{"r", "abc", "def"} << Usage;
    QTest::newRow("joined text missing") << "word, joined text 1-5" << QStringList{"r"} << Usage;
    // Pieces that are all blanks make blank text, refused just as blank text is for a single text
    // argument.
    QTest::newRow("joined text blank") << "word, joined text 1-5" << QStringList{"r", " ", " "} << Usage;
    QTest::newRow("joined text, 200,000 pieces")
        << "word, joined text 1-5" << (QStringList{"r"} + repeated("x", 200000)) << Usage;

    // where() accepts a word only when its predicate returns true. Here that means starting with
    // x, so "xa" passes and "ax" fails.
    QTest::newRow("where") << "word where x" << QStringList{"xa"} << ok;
    QTest::newRow("where, refused") << "word where x" << QStringList{"ax"} << Usage;
}

void TestCommandArguments::checkerReadsEachKind()
{
    QFETCH(QString, specification);
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    // The leading :: reaches the helper function, because QFETCH declared a local QString with the
    // same name that hides it.
    QCOMPARE(Arguments::check(::specification(specification), arguments, Usage), problem);
}

void TestCommandArguments::everyCommandHasUsageAndHelp()
{
    // Requiring at least 80 commands makes an emptied or cut-down table fail instead of passing
    // every loop below vacuously.
    QVERIFY(Commands::table().size() >= 80);
    QSet<QString> names;
    for (const Command& command : Commands::table()) {
        const char* name = qPrintable(command.name);
        // Names must be non-empty, free of blanks and unique. The help test relies on this when it
        // counts each "\n  name " exactly once.
        QVERIFY2(!command.name.isEmpty() && !command.name.contains(QLatin1Char(' ')), name);
        QVERIFY2(!names.contains(command.name), name);
        names.insert(command.name);
        QVERIFY2(!command.help.trimmed().isEmpty(), name);
        QVERIFY2(!command.problem.trimmed().isEmpty(), name);
        QVERIFY2(command.check, name);
        // The usage shows the arguments a command takes, and none when it takes none.
        QVERIFY2(command.synopsis.isEmpty() == command.arguments.isEmpty(), name);
        // A line refused for a missing or extra argument is told the command's usage problem.
        const bool condition = command.name == QLatin1String("wait") || command.name == QLatin1String("expect");
        // wait and expect are skipped because their arguments are conditions with problems of
        // their own. A command whose last argument is rest may absorb the extras. Every other
        // command must refuse 250 arguments with its usage problem.
        if (!condition && (command.arguments.isEmpty() || !command.arguments.last().isRest))
            QCOMPARE(command.check(repeated(QStringLiteral("9"), 250)), command.problem);
        // This stays true for a command with no arguments at all. An empty line is then accepted
        // only when every argument is optional, and wait and expect always need a condition.
        bool everyOptional = true;
        for (const Argument& argument : command.arguments)
            everyOptional = everyOptional && argument.isOptional;
        if (everyOptional && !condition)
            QVERIFY2(command.check({}).isEmpty(), name);
        else
            QCOMPARE(command.check({}), command.problem);
    }
}

// The help text is split at the conditions title, which must occur exactly once. Commands are
// searched only before it and conditions only after it.
void TestCommandArguments::helpListsEachCommandAndConditionOnce()
{
    const QString help = Commands::helpText();
    const QString conditionsTitle = QStringLiteral("\nConditions of wait and expect:\n");
    QCOMPARE(help.count(conditionsTitle), 1);
    // QString::section with a string separator: field 0 is everything before the title, and
    // section(..., 1) is everything after it.
    const QString commands = help.section(conditionsTitle, 0, 0);
    const QString conditions = help.section(conditionsTitle, 1);
    for (const Command& command : Commands::table()) {
        // Each entry is a newline, two blanks, the name, a blank, the synopsis, then a help line
        // indented six blanks. It must appear exactly once, in exactly this shape.
        const QString entry = QStringLiteral("\n  %1 %2\n      %3\n").arg(command.name, command.synopsis, command.help);
        QVERIFY2(commands.count(entry) == 1, qPrintable(command.name));
        QVERIFY2(commands.count(QStringLiteral("\n  ") + command.name + QLatin1Char(' ')) == 1,
                 qPrintable(command.name));
    }
    for (const Vyx::Service::Condition& condition : Commands::conditions()) {
        QVERIFY2(!condition.help.isEmpty(), qPrintable(condition.name));
        // A condition name may start a line inside the conditions part. It may also open the part
        // itself, because the title's closing newline is cut away with the separator, leaving "
        // name " at the very start.
        QVERIFY2(conditions.count(QStringLiteral("\n  ") + condition.name + QLatin1Char(' ')) == 1
                     || conditions.startsWith(QStringLiteral("  ") + condition.name + QLatin1Char(' ')),
                 qPrintable(condition.name));
    }
    // Nothing else is listed as a command.
    QCOMPARE(commands.count(QRegularExpression(QStringLiteral("\n  [^ ]"))), Commands::table().size());
}

// For each ordinary command, idArguments must list the positions of its Id-kind arguments in
// order. The IdArguments flag must be set exactly when that list is non-empty.
void TestCommandArguments::idArgumentsAreTheIdKinds()
{
    for (const Command& command : Commands::table()) {
        if (command.name == QLatin1String("wait") || command.name == QLatin1String("expect"))
            continue;
        QList<int> ids;
        for (int i = 0; i < command.arguments.size(); ++i) {
            if (command.arguments.at(i).kind == Argument::Id)
                ids.append(i);
        }
        QCOMPARE(command.idArguments, ids);
        QCOMPARE(bool(command.flags & Command::IdArguments), !ids.isEmpty());
    }
}

void TestCommandArguments::hostileArgumentsGetAShortProblem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("empty") << QStringList{QString()};
    QTest::newRow("200,000 characters") << QStringList{QString(200000, QLatin1Char('y'))};
    QTest::newRow("huge number") << QStringList{QString(5000, QLatin1Char('9'))};
    QTest::newRow("numbers past 64 bits") << QStringList{"99999999999999999999", "-99999999999999999999"};
    // The first argument mixes a control character, a terminal escape sequence and DEL, and the
    // second is a tab alone.
    QTest::newRow("control characters") << QStringList{QStringLiteral("\x01\x1b[2J\x7f"), QStringLiteral("\t")};
    QTest::newRow("markup") << QStringList{"<script>alert(1)</script>", "&amp;"};
    // 20,000 arguments of 50 characters each, one million characters in all.
    QTest::newRow("many arguments") << repeated(QString(50, QLatin1Char('z')), 20000);
}

// Every command in the table gets every hostile row, whatever arguments it takes, and its problem
// must stay under 400 characters.
void TestCommandArguments::hostileArgumentsGetAShortProblem()
{
    QFETCH(QStringList, arguments);
    for (const Command& command : Commands::table()) {
        const QString problem = command.check(arguments);
        // A problem quotes at most the start of an argument, however long.
        QVERIFY2(problem.size() < 400, qPrintable(command.name + QStringLiteral(": ") + problem.left(100)));
    }
}

// Whole lines go through Commands::split and then Commands::check, so each command's or
// condition's own problem text is pinned exactly.
void TestCommandArguments::commandLinesUseTheirCommandsChecker_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no arguments taken") << "accept-signins now"
                                        << "accept-signins takes no arguments";
    QTest::newRow("choice") << "outlook maybe"
                            << "outlook takes on or off";
    QTest::newRow("range") << "mic-level 101"
                           << "mic-level needs a level from 0 to 100";
    QTest::newRow("huge number") << "mic-level 99999999999999999999999"
                                 << "mic-level needs a level from 0 to 100";
    QTest::newRow("text too long") << "app-window " + QString(257, QLatin1Char('w'))
                                   << "app-window needs a name of 1 to 256 characters";
    QTest::newRow("joined text too long") << "room-created new@conference.demo.tavo " + QString(201, QLatin1Char('n'))
                                          << "room-created needs a name of 1 to 200 characters";
    QTest::newRow("rule between arguments") << "line bob idle caller \"Ann\" sip:ann@demo.tavo"
                                            << "only a ringing line takes caller \"<name>\" <address>";
    // "3601" is not the optional word, so it is read as the seconds and falls just past the 1 to
    // 3600 range.
    QTest::newRow("optional choice passed over") << "voice-mail bob 3601"
                                                 << "voice-mail needs seconds from 1 to 3600 (not \"3601\")";
    QTest::newRow("a good line") << "voice-mail bob fax 30" << QString();
    QTest::newRow("condition of its own") << "expect presence bob 20"
                                          << "presence needs a contact and a number from 1 to 19";
    QTest::newRow("condition, bytes missing") << "wait call call-1 played"
                                              << "call <call> played needs a number of bytes";
    QTest::newRow("condition, bytes past 64 bits") << "wait call call-1 played 99999999999999999999"
                                                   << "call <call> played needs a number of bytes";
    // Bytes are only taken after the "played" state. After "active" the extra number makes the
    // condition's usage problem.
    QTest::newRow("condition, bytes after a state") << "expect call call-1 active 5"
                                                    << "call takes an id and a state";
    QTest::newRow("condition, one word of two shapes") << "expect conference maybe"
                                                       << "conference needs locked or unlocked";
    QTest::newRow("condition, own problem") << "expect entry " + QString(65, QLatin1Char('e')) + " read"
                                            << "entry needs an entry of 1 to 64 characters";
    QTest::newRow("condition, count below") << "expect history count -1"
                                            << "history needs \"count\" and a number";
    QTest::newRow("condition, too many") << "wait signed-in now"
                                         << "wait signed-in takes no arguments";
    QTest::newRow("condition, a good one") << "wait call call-1 played 0" << QString();
    // An unknown condition gets the list of known ones, with the unknown word quoted to its first
    // 40 characters.
    QTest::newRow("condition not known, quoted short") << "expect " + QString(500, QLatin1Char('q'))
                                                       << "expect needs one of signed-in, signed-out, signing-in, "
                                                          "presence, line, call, history, entry (not \""
                                                              + QString(40, QLatin1Char('q')) + "\")";
}

void TestCommandArguments::commandLinesUseTheirCommandsChecker()
{
    QFETCH(QString, line);
    QFETCH(QString, problem);
    Vyx::Service::CommandLine split;
    QString error;
    // Splitting must succeed for every row, so each expected problem comes from the checker and
    // never from the splitter.
    QVERIFY2(Commands::split(line, &split, &error), qPrintable(error));
    QCOMPARE(Commands::check(split, nullptr, {}), problem);
}

QTEST_MAIN(TestCommandArguments)
#include "tst_command_arguments.moc"
