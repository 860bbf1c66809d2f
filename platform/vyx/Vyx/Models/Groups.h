#pragma once

// Vyx::Models::Groups lives beside the contact list model.
#include <Vyx/Models/ContactListModel.h>
