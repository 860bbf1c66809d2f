#include <Vyx/Backend/Session.h>
