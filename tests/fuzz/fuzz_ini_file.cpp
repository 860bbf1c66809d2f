// Settings and registry files (INI), parsed and written back.
#include "fuzz_support.h"

#include <Hyl/Io/IniFile.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const Hyl::Io::IniFile::Parsed parsed = Hyl::Io::IniFile::parse(FuzzSupport::bytes(data, size));
    const Hyl::Io::IniFile::Parsed again = Hyl::Io::IniFile::parse(Hyl::Io::IniFile::serialize(parsed.values));
    // What we write reads back whole and undamaged.
    QVERIFY(!again.damaged());
    QVERIFY(again.values == parsed.values);
}
