// The container builds no pixels.
#include "app/theme/AppBridge.h"
