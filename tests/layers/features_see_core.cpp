// Features do not reach up into the container.
#include "app/core/AppContext.h"
