#include <Vyx/Backend/Session.h>
#include <Vyx/Service/Service.h>
