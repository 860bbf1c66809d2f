#pragma once

#include <QString>

namespace Utils {
namespace Sounds {

// The user's choices about incoming calls' ring, kept in the signed-in
// user's settings.
namespace RingChoice {

// The ring signal chosen for one listed contact's calls (a theme resource
// or a file), empty when the contact rings with the user's ringer.
// Contacts that are not on the list (id 0 or below) have no choice.
QString contactRinger(int contactId);
// Stores the contact's ring signal; an empty file drops the choice.
// Nothing is stored for a contact that is not on the list.
void setContactRinger(int contactId, const QString& file);

// Whether incoming calls ring on this computer: false when the user's
// default ringing device ("settings/actions/defaultRingDevice") is the
// mobile or the desk phone; true for "PC", "ALL", the never written default
// and any other text.
bool ringsOnThisComputer();

} // namespace RingChoice
} // namespace Sounds
} // namespace Utils
