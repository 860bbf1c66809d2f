// Settings and registry files (INI), parsed and written back.
#include "fuzz_support.h"

#include <Hyl/Io/IniFile.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const Hyl::Io::IniFile::Parsed parsed = Hyl::Io::IniFile::parse(FuzzSupport::bytes(data, size));
    const Hyl::Io::IniFile::Parsed again = Hyl::Io::IniFile::parse(Hyl::Io::IniFile::serialize(parsed.values));
    // What we write reads back whole and undamaged.
    assert(!again.damaged());
    assert(again.values == parsed.values);
    return 0;
}
