#include <Vyx/Service/World.h>
