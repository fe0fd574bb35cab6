// The store is the lowest layer: the service client is out of its sight.
#include "api/Json.h"
