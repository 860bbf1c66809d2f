#include "World.h"
#include <Vyx/Backend/Session.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/ConfigurationIds.h>
