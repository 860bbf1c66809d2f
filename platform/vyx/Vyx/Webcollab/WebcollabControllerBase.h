#pragma once

#include <QString>

namespace Vyx {
namespace Webcollab {

// Screen sharing over chat: the sharing parties exchange control messages
// in the chat, marked by a tag ("[share-invite]", "[share-start]",
// "[share-stop]"). Such messages are for the program, never for the reader.
class WebcollabControllerBase
{
public:
    enum ShareTag { NoShareTag = 0, ShareInvite = 1, ShareStart = 2, ShareStop = 3 };

    // The kind of the first share tag in a message; NoShareTag for a
    // message without one.
    static int containsShareTags(const QString& message)
    {
        static const struct
        {
            const char* tag;
            int type;
        } tags[] = {{"[share-invite]", ShareInvite}, {"[share-start]", ShareStart}, {"[share-stop]", ShareStop}};
        for (const auto& t : tags) {
            if (message.contains(QLatin1String(t.tag), Qt::CaseInsensitive))
                return t.type;
        }
        return NoShareTag;
    }
};

} // namespace Webcollab
} // namespace Vyx
